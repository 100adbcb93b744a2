#include "certificates/host_normalize.h"

#include "common/text.h"

namespace tessary::certificates {

std::string normalize_host(std::string_view host) {
  std::string_view trimmed = trim_unicode_white_space(host);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  std::string out(trimmed);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace tessary::certificates
