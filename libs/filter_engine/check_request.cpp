// The request check: important filters, then tagged and plain blocking
// filters, exceptions, redirect resources and query-parameter removal, in
// that order, under the engine's mutex.

#include <algorithm>
#include <cstdint>

#include "filter_engine/filter_engine.h"
#include "filter_engine/network_filter.h"

namespace tessary::filter_engine {
namespace {

// Marks the state as matched and takes over the match's filter by move, so the match must not be
// used afterwards.
FilterMatchState state_of(ListMatch&& match) { return {true, std::move(match.filter)}; }

// A signed 32-bit decimal number: an optional "+" or "-", then digits,
// without overflow.
std::optional<std::int32_t> parse_priority(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Stops as soon as the magnitude passes 2^31, so long digit strings cannot overflow the 64-bit
    // value; 2^31 itself still passes here so that "-2147483648" can be read.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  // Applies the real range after the sign: "+2147483648" is rejected while "-2147483648" becomes
  // INT32_MIN.
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// "name:priority"; without a number after the last ":" the whole text is
// the name and the priority is 0.
std::pair<std::string_view, std::int32_t> redirect_name_and_priority(std::string_view option) {
  // The last colon splits, so "a:b:7" gives name "a:b" and priority 7, while "noop.js:x" keeps the
  // whole text as the name with priority 0.
  const std::size_t colon = option.rfind(':');
  if (colon == std::string_view::npos) return {option, 0};
  const std::optional<std::int32_t> priority = parse_priority(option.substr(colon + 1));
  if (!priority) return {option, 0};
  return {option.substr(0, colon), *priority};
}

// Among all matching redirect filters, drops those whose option text equals that of a matching
// redirect exception, then keeps the highest priority; only a strictly greater priority replaces
// the current best, so on a tie the earlier match wins.
std::optional<std::string> choose_redirect(const std::vector<ListMatch>& matches,
                                           const ResourceStorage& resources) {
  std::vector<std::string_view> exceptions;
  for (const ListMatch& m : matches)
    if ((m.mask & NetworkFilterMask::IsException) && m.modifier_option)
      exceptions.push_back(*m.modifier_option);
  std::optional<std::pair<std::string_view, std::int32_t>> best;
  for (const ListMatch& m : matches) {
    if ((m.mask & NetworkFilterMask::IsException) || !m.modifier_option) continue;
    const std::string_view option = *m.modifier_option;
    if (std::find(exceptions.begin(), exceptions.end(), option) != exceptions.end()) continue;
    const auto candidate = redirect_name_and_priority(option);
    if (!best || candidate.second > best->second) best = candidate;
  }
  if (!best) return std::nullopt;
  // The chosen name is looked up in resources and returned as a data URL.
  return redirect_data_url(resources, best->first);
}

struct QueryParameter {
  std::string_view key;
  std::optional<std::string_view> value;
};

// The raw URL without the query parameters named by removal filters, or
// nothing when no parameter was removed.
std::optional<std::string> remove_query_parameters(const NetworkFilterListView& list,
                                                   const Request& request,
                                                   RegexManager& regex_manager) {
  const std::string_view raw = request.raw_url();
  const std::size_t question = raw.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  const std::size_t hash = raw.find('#', question + 1);
  // The query runs from after the first "?" to before the next "#", or to the end; for "a?x=1#f"
  // it is "x=1" and query_end is the position of "#".
  const std::size_t query_end = hash == std::string_view::npos ? raw.size() : hash;
  const std::string_view query = raw.substr(question + 1, query_end - question - 1);

  // Most addresses meet no removal filter: the query is split only for
  // those that do.
  const std::vector<ListMatch> matches = list.check_all(request, regex_manager);
  if (std::none_of(matches.begin(), matches.end(),
                   [](const ListMatch& m) { return m.modifier_option.has_value(); }))
    return std::nullopt;

  std::vector<QueryParameter> parameters;
  std::size_t pos = 0;
  // Splits on every "&" and keeps empty pieces, so "a&&b" gives three parameters, the middle one
  // with an empty key and no value.
  while (true) {
    const std::size_t amp = query.find('&', pos);
    const std::string_view piece =
        query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      parameters.push_back({piece, std::nullopt});
    } else {
      parameters.push_back({piece.substr(0, eq), piece.substr(eq + 1)});
    }
    if (amp == std::string_view::npos) break;
    pos = amp + 1;
  }

  std::vector<bool> keep(parameters.size(), true);
  bool removed = false;
  for (const ListMatch& m : matches) {
    if (!m.modifier_option) continue;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      const QueryParameter& p = parameters[i];
      // Only a parameter with a non-empty value is removed: "x" and "x=" are kept even when a
      // filter names x, and keep[i] stops a parameter from being removed twice.
      if (keep[i] && p.value && !p.value->empty() && p.key == *m.modifier_option) {
        keep[i] = false;
        removed = true;
      }
    }
  }
  if (!removed) return std::nullopt;

  std::string joined;
  bool first = true;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (!keep[i]) continue;
    if (!first) joined.push_back('&');
    first = false;
    joined += parameters[i].key;
    if (parameters[i].value) {
      joined.push_back('=');
      joined += *parameters[i].value;
    }
  }
  // When every parameter was removed the "?" is dropped as well; the fragment from query_end on is
  // copied unchanged, so "a?x=1#f" with x removed becomes "a#f".
  std::string rewritten(raw.substr(0, question));
  if (!first) {
    rewritten.push_back('?');
    rewritten += joined;
  }
  rewritten += raw.substr(query_end);
  return rewritten;
}

}  // namespace

CheckResult FilterEngine::check_request(const Request& request, CheckOptions options) const {
  const bool already_matched = options.already_matched;
  return with_regex_manager([&](RegexManager& regex_manager) {
    // The regex manager's clock is updated at the start of each check, before any list is matched.
    regex_manager.update_time();
    CheckResult result;
    // An unsupported request gets a default result with nothing matched.
    if (!request.is_supported()) return result;

    static const std::set<std::string> kNoTags;
    const EngineBuffer& store = *storage_;
    std::optional<ListMatch> blocking =
        NetworkFilterListView(store, NetworkListId::Importants).check(request, kNoTags, regex_manager);
    // With already_matched set only important filters are looked up; otherwise the tagged list is
    // checked with enabled_tags and, if it finds nothing, the plain list with no tags.
    if (!blocking && !already_matched) {
      blocking = NetworkFilterListView(store, NetworkListId::TaggedFilters)
                     .check(request, enabled_tags, regex_manager);
      if (!blocking)
        blocking = NetworkFilterListView(store, NetworkListId::Filters)
                       .check(request, kNoTags, regex_manager);
    }
    const bool important =
        blocking.has_value() && (blocking->mask & NetworkFilterMask::IsImportant) != 0;

    if (blocking) {
      result.filter = state_of(std::move(*blocking));
    } else if (already_matched) {
      result.filter.matched = true;
    }

    // An important block can never be excepted; with no block at all, exceptions are checked only
    // when the caller reported a match or asked for them with force_check_exceptions.
    const bool check_exceptions =
        blocking ? !important : (already_matched || options.force_check_exceptions);
    if (check_exceptions) {
      if (std::optional<ListMatch> exception =
              NetworkFilterListView(store, NetworkListId::Exceptions)
                  .check(request, enabled_tags, regex_manager))
        result.exception = state_of(std::move(*exception));
    }

    // The redirect is worked out whether or not the request was blocked.
    result.redirect = choose_redirect(
        NetworkFilterListView(store, NetworkListId::Redirects).check_all(request, regex_manager),
        resources_);
    result.important = important;
    // Query parameters are left untouched when an important filter matched.
    if (!important) {
      result.rewritten_url = remove_query_parameters(
          NetworkFilterListView(store, NetworkListId::RemoveParam), request, regex_manager);
    }
    return result;
  });
}

}  // namespace tessary::filter_engine
