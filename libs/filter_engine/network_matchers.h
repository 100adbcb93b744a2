// Matching a request against one network list of the engine store: the
// candidate walk through the list's token index and the test of one stored
// filter (request type, party, scheme, method, domains, then the pattern).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filter_engine/engine_buffer.h"
#include "filter_engine/regex_manager.h"
#include "filter_engine/request.h"

namespace tessary::filter_engine {

namespace fb {
struct NetworkFilterTable;
}  // namespace fb

// What the engine reports about a matched filter (debug stores only).
struct MatchedFilter {
  std::string rule_text;  // empty when the store holds none
  std::optional<std::pair<std::uint32_t, std::uint32_t>> location;  // list_index, line_index

  friend bool operator==(const MatchedFilter&, const MatchedFilter&) = default;
};

struct ListMatch {
  std::optional<std::string> modifier_option;
  std::optional<MatchedFilter> filter;  // absent unless the store was built in debug mode
  std::uint32_t mask = 0;
};

class NetworkFilterListView {
 public:
  NetworkFilterListView(const EngineBuffer& storage, NetworkListId list);

  // The first match; a filter with a tag matches only when it is in `tags`.
  std::optional<ListMatch> check(const Request& request, const std::set<std::string>& tags,
                                 RegexManager& regex_manager) const;
  // Every match, in the order found (tagged filters never match); a filter
  // reached by several lookup keys is reported once per key.
  std::vector<ListMatch> check_all(const Request& request, RegexManager& regex_manager) const;

 private:
  template <class OnMatch>
  void walk(const Request& request, const std::set<std::string>& tags, RegexManager& regex_manager,
            OnMatch&& on_match) const;

  const EngineBuffer& storage_;
  const fb::NetworkFilterList* list_;
  NetworkListId list_id_;
};

// The gates and the pattern test of one stored filter.
bool match_network_filter(const EngineBuffer& storage, const fb::NetworkFilterTable& filter,
                          const Request& request, RegexManager& regex_manager);

// Where the filter host occurs in the request host at label boundaries:
// the first and the last such position (equal when there is one), npos in
// both when there is none. An empty filter host occurs at 0.
struct HostnameAnchorPositions {
  std::size_t first = std::string_view::npos;
  std::size_t last = std::string_view::npos;
};
HostnameAnchorPositions hostname_anchor_positions(std::string_view filter_hostname,
                                                  std::string_view request_hostname,
                                                  bool is_hostname_regex);

// Whether the filter host names the request host: equal, or found at a
// label boundary (byte for byte; both hosts are in lower case).
bool match_hostname_anchor(std::string_view filter_hostname, std::string_view request_hostname,
                           bool is_hostname_regex);

// The compared URL ends with the pattern string (or one of them); an empty
// pattern matches.
bool match_right_anchored_plain(std::uint32_t mask, const std::vector<std::string_view>& pattern,
                                const Request& request);

// The rule text of a filter of a debug store, rebuilt from its host where
// only the tail (or nothing) is stored.
std::string stored_rule_text(const EngineBuffer& storage, const fb::NetworkFilterTable& filter);

std::optional<MatchedFilter> read_matched_filter(const EngineBuffer& storage,
                                                 const fb::NetworkFilterTable& filter);

}  // namespace tessary::filter_engine
