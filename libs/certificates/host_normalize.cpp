#include "certificates/host_normalize.h"

#include "common/ascii.h"
#include "common/dns_name.h"
#include "common/text.h"

namespace tessary::certificates {

std::string normalize_host(std::string_view host) {
  std::string_view trimmed = trim_unicode_white_space(host);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  return ascii_lowered(trimmed);
}

HostShape host_shape(std::string_view normalized) {
  if (normalized.size() > kLongestDomainName) return HostShape::TooLong;
  bool in_brackets = false;
  bool colon_in_brackets = false;
  for (std::size_t pos = 0; pos < normalized.size();) {
    const char32_t c = decode_utf8(normalized, pos);
    switch (c) {
      case '[': in_brackets = true; continue;
      case ']':
        in_brackets = false;
        colon_in_brackets = false;
        continue;
      case ':':
        if (!in_brackets) return HostShape::NotAHost;
        colon_in_brackets = true;
        continue;
      case '/':
      case '?':
      case '#':
      case '@': return HostShape::NotAHost;
      default:
        if (is_unicode_white_space(c)) return HostShape::NotAHost;
    }
  }
  // A bracket never closed holds no IPv6 literal: its colons are a port's.
  return colon_in_brackets ? HostShape::NotAHost : HostShape::Host;
}

}  // namespace tessary::certificates
