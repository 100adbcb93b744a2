#include "filter_engine/idna.h"

#include "common/idna.h"

namespace tessary::filter_engine {
namespace {

// A host of small ASCII letters, digits, "-", "_" and "." without a Punycode
// label: the conversion leaves it as it is and finds nothing to report, so
// the common case of filter lists and requests skips it.
bool converts_to_itself(std::string_view host) {
  for (char c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    if (!plain) return false;
  }
  return !has_ace_label(host);
}

}  // namespace

std::optional<std::string> idna_to_ascii(std::string_view host) {
  if (host.empty()) return std::string();
  if (converts_to_itself(host)) return std::string(host);
  auto converted = uts46_to_ascii(host);
  if (!converted || converted->had_errors) return std::nullopt;
  return std::move(converted->text);
}

}  // namespace tessary::filter_engine
