// Removing tracking parameters from the query of web addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::url {

struct TrackingStripSettings {
  // Hosts whose addresses are returned unchanged (ASCII case ignored).
  std::vector<std::string> exempt_hosts;
  // Further parameter names to remove (ASCII case ignored).
  std::vector<std::string> extra_params;
  bool enabled = true;
};

struct StripResult {
  // The address, unchanged when nothing was removed.
  std::string url;
  // The decoded names of the removed parameters, in query order, as written.
  std::vector<std::string> removed;
};

// Never fails: text that is no http(s) address, or has no query, comes back
// unchanged. Parameters of the fixed keep list always stay.
StripResult strip_tracking_query(const TrackingStripSettings& settings,
                                 std::optional<std::string_view> host, std::string_view address);

}  // namespace tessary::url
