#include "certificates/host_normalize.h"

#include "common/ascii.h"
#include "common/text.h"

namespace tessary::certificates {

std::string normalize_host(std::string_view host) {
  std::string_view trimmed = trim_unicode_white_space(host);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  return ascii_lowered(trimmed);
}

}  // namespace tessary::certificates
