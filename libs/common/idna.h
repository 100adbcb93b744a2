// UTS #46 (IDNA) processing of domain names through ICU, set up the way the
// URL Standard's domain conversions use it: nontransitional processing, no
// STD3 ASCII rules, bidi and joiner checks on. Errors about label lengths,
// empty labels and hyphen positions are not counted (those checks are off).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/ascii.h"

namespace tessary {

// Whether a label of `domain` begins with "xn--" in any letter case: the
// prefix of a label in its ASCII-compatible (Punycode) form, which only the
// conversion can check, so ASCII text holding one cannot skip it.
constexpr bool has_ace_label(std::string_view domain) {
  for (std::size_t label = 0;;) {
    const std::string_view rest = domain.substr(label);
    if (rest.size() >= 4 && ascii_lower(rest[0]) == 'x' && ascii_lower(rest[1]) == 'n' &&
        rest[2] == '-' && rest[3] == '-')
      return true;
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) return false;
    label += dot + 1;
  }
}

// What a conversion gives: the converted text, and whether the conversion
// found a disallowed or invalid form on the way.
struct IdnaOutput {
  std::string text;
  bool had_errors = false;
};

// Nothing only when ICU itself cannot run the conversion.
std::optional<IdnaOutput> uts46_to_ascii(std::string_view domain);
std::optional<IdnaOutput> uts46_to_unicode(std::string_view domain);

}  // namespace tessary
