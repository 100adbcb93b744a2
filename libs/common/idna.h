// UTS #46 (IDNA) processing of domain names through ICU, set up the way the
// URL Standard's domain conversions use it: nontransitional processing, no
// STD3 ASCII rules, bidi and joiner checks on. Errors about label lengths,
// empty labels and hyphen positions are not counted (those checks are off).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

struct IdnaOutput {
  std::string text;
  bool had_errors = false;  // the conversion found a disallowed or invalid form
};

// Nothing only when ICU itself cannot run the conversion.
std::optional<IdnaOutput> uts46_to_ascii(std::string_view domain);
std::optional<IdnaOutput> uts46_to_unicode(std::string_view domain);

}  // namespace tessary
