// Fusion of the token-less filters of one list that share a mask: one
// stored filter that looks for any of the members' pattern strings.

#include "filter_engine/internal/fb_network_builder.h"

namespace tessary::filter_engine {

NetworkFilter optimize_filter_group(std::span<const NetworkFilter> group) {
  // The copy keeps everything the first member has (mask, domains, host, options); only the
  // pattern, two regex bits and rule text are replaced below.
  NetworkFilter fused = group.front();

  bool any_empty = false;
  std::vector<std::string> strings;
  for (const NetworkFilter& f : group) {
    if (f.pattern.kind == FilterPattern::Kind::Empty) any_empty = true;
    for (const std::string& s : f.pattern.strings) strings.push_back(s);
  }
  if (any_empty || strings.empty()) {
    fused.pattern = FilterPattern::empty();
  } else if (strings.size() == 1) {
    fused.pattern = FilterPattern::one(std::move(strings.front()));
  } else {
    fused.pattern = FilterPattern::several(std::move(strings));
  }

  bool any_regex = false;
  bool any_complete_regex = false;
  for (const NetworkFilter& f : group) {
    any_regex = any_regex || f.has_mask(NetworkFilterMask::IsRegex);
    any_complete_regex = any_complete_regex || f.has_mask(NetworkFilterMask::IsCompleteRegex);
  }
  // Both bits end up as the union over all members, whatever the first member alone carried.
  fused.mask &= ~(NetworkFilterMask::IsRegex | NetworkFilterMask::IsCompleteRegex);
  if (any_regex) fused.mask |= NetworkFilterMask::IsRegex;
  if (any_complete_regex) fused.mask |= NetworkFilterMask::IsCompleteRegex;

  // This stays unset when no member kept its text, and members without text are skipped, so "a"
  // and "b" give "a <+> b" with no empty pieces.
  std::optional<std::string> raw_line;
  for (const NetworkFilter& f : group) {
    if (!f.raw_line) continue;
    if (raw_line) {
      *raw_line += " <+> ";
      *raw_line += *f.raw_line;
    } else {
      raw_line = *f.raw_line;
    }
  }
  fused.raw_line = std::move(raw_line);
  return fused;
}

}  // namespace tessary::filter_engine
