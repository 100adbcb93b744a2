#include "filter_engine/idna.h"

#include "common/idna.h"

namespace tessary::filter_engine {

std::optional<std::string> idna_to_ascii(std::string_view host) {
  if (host.empty()) return std::string();
  auto converted = uts46_to_ascii(host);
  if (!converted || converted->had_errors) return std::nullopt;
  return std::move(converted->text);
}

}  // namespace tessary::filter_engine
