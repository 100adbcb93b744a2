/*
 * Decides whether a request hits a filter of one network list held in a flatbuffers engine store.
 * NetworkFilterListView::walk looks up each source host hash and then each request token in the
 * list's key directory, drops candidates whose stored host cannot be a run of the request host's
 * labels, and hands the rest to match_network_filter, which checks type, party, scheme, method and
 * domains before the pattern. Regex patterns go through the shared RegexManager, keyed by the
 * filter's byte offset in the store. check stops at the first match, check_all collects them all,
 * and debug stores also yield the rule text and its list position.
 */
#include "filter_engine/network_matchers.h"

#include <algorithm>
#include <cstdlib>

#include "common/dns_name.h"
#include "filter_engine/engine_store_generated.h"
#include "filter_engine/internal/fb_network_builder.h"
#include "filter_engine/network_filter.h"

namespace tessary::filter_engine {
namespace {

using Mask = NetworkFilterMask;

// A missing flatbuffers string reads as an empty view, so absent optional fields behave like empty
// text.
std::string_view view(const flatbuffers::String* s) {
  return s == nullptr ? std::string_view() : std::string_view(s->c_str(), s->size());
}

// The mask bit a request of the given type needs.
bool type_allowed(std::uint32_t mask, RequestType type) {
  // Document requests also pass when the filter is an exception, so an exception rule need not
  // name documents to allow one.
  switch (type) {
    case RequestType::Ping:
      return mask & Mask::FromPing;
    case RequestType::CspReport:
      return mask & Mask::FromCspReport;
    case RequestType::Document:
      return mask & (Mask::FromDocument | Mask::IsException);
    case RequestType::Font:
      return mask & Mask::FromFont;
    case RequestType::Image:
      return mask & Mask::FromImage;
    case RequestType::Media:
      return mask & Mask::FromMedia;
    case RequestType::Object:
      return mask & Mask::FromObject;
    case RequestType::Script:
      return mask & Mask::FromScript;
    case RequestType::Stylesheet:
      return mask & Mask::FromStylesheet;
    case RequestType::Subdocument:
      return mask & Mask::FromSubdocument;
    case RequestType::Websocket:
      return mask & Mask::FromWebsocket;
    case RequestType::XmlHttpRequest:
      return mask & Mask::FromXmlHttpRequest;
    case RequestType::Other:
      return mask & Mask::FromOther;
  }
  // Reached only for a value outside the listed enumerators, which is then treated as Other.
  return mask & Mask::FromOther;
}

bool method_allowed(std::uint32_t mask, RequestMethod method) {
  // A filter naming no method accepts every method; once it names any, a method other than GET,
  // HEAD or POST is refused.
  if ((mask & Mask::Methods) == 0) return true;
  switch (method) {
    case RequestMethod::Get:
      return mask & Mask::MethodGet;
    case RequestMethod::Head:
      return mask & Mask::MethodHead;
    case RequestMethod::Post:
      return mask & Mask::MethodPost;
    default:
      return false;
  }
}

bool contains_index(const flatbuffers::Vector<std::uint32_t>* indexes, std::uint32_t index) {
  // Binary search, so each stored index list must be in ascending order.
  return std::binary_search(indexes->begin(), indexes->end(), index);
}

// Whether any source host hash has a domain index listed in `indexes`.
bool source_in(const EngineBuffer& storage, std::span<const std::uint64_t> source_hashes,
               const flatbuffers::Vector<std::uint32_t>* indexes) {
  // A hash the store has no domain position for cannot be in any list and is passed over; an empty
  // hash list yields false.
  for (std::uint64_t h : source_hashes) {
    const std::optional<std::uint32_t> position = storage.domain_position(h);
    if (position && contains_index(indexes, *position)) return true;
  }
  return false;
}

// The positive list, when present, must hold a source host and the negative list, when present,
// must hold none; a filter with neither list passes.
bool domains_allowed(const EngineBuffer& storage, const fb::NetworkFilterTable& filter,
                     const Request& request) {
  if (const auto* domains = filter.opt_domains()) {
    // A request without a source host is in no domain.
    if (!source_in(storage, request.source_hostname_hashes(), domains)) return false;
  }
  if (const auto* not_domains = filter.opt_not_domains()) {
    if (source_in(storage, request.source_hostname_hashes(), not_domains)) return false;
  }
  return true;
}

// The pattern strings of a stored filter, read in place: one string, several
// or none.
class StoredPattern {
 public:
  // The single-string field wins; the several-strings field is read only when it is absent.
  explicit StoredPattern(const fb::NetworkFilterTable& filter)
      : one_(filter.pattern()), several_(one_ == nullptr ? filter.patterns() : nullptr) {}

  bool empty() const { return one_ == nullptr && (several_ == nullptr || several_->size() == 0); }

  // True for an empty pattern; otherwise whether `test` holds for a string.
  template <class Test>
  bool any(Test&& test) const {
    // With no strings at all the test is never run and the answer is true, so an unanchored filter
    // with an empty pattern matches every URL that passed the gates.
    if (one_ != nullptr) return test(view(one_));
    if (several_ == nullptr || several_->size() == 0) return true;
    for (const auto* s : *several_)
      if (test(view(s))) return true;
    return false;
  }

  // Copies the views out for the regex manager, which asks for them only when it has to build the
  // regex.
  std::vector<std::string_view> strings() const {
    std::vector<std::string_view> out;
    if (one_ != nullptr) {
      out.push_back(view(one_));
    } else if (several_ != nullptr) {
      out.reserve(several_->size());
      for (const auto* s : *several_) out.push_back(view(s));
    }
    return out;
  }

 private:
  const flatbuffers::String* one_;
  const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* several_;
};

// Whether the occurrence of `f` at `pos` in `h` lies on label boundaries:
// a "." (or the host's edge) on each side, unless `f` brings its own "."
// there; with the regex flag the end of `f` needs no boundary.
bool label_aligned(std::string_view f, std::string_view h, std::size_t pos, bool is_hostname_regex) {
  // Worked: "adhost.com" in "x.adhost.com" at 2 ends at the host's end and has "." before it, so
  // it aligns; in "xadhost.com" at 1 the byte before is "x", so it does not.
  const std::size_t end = pos + f.size();
  const bool at_start = pos == 0;
  const bool at_end = end == h.size();
  if (at_start && at_end) return true;
  const bool boundary_after = is_hostname_regex || f.ends_with('.') || (!at_end && h[end] == '.');
  if (at_start) return boundary_after;
  const bool boundary_before = f.starts_with('.') || h[pos - 1] == '.';
  if (at_end) return boundary_before;
  return boundary_after && boundary_before;
}

}  // namespace

HostnameAnchorPositions hostname_anchor_positions(std::string_view f, std::string_view h,
                                                  bool is_hostname_regex) {
  HostnameAnchorPositions found;
  // An empty filter host counts as found at 0, as both first and last.
  if (f.empty()) {
    found.first = found.last = 0;
    return found;
  }
  // A filter host longer than the request host cannot occur in it.
  if (f.size() > h.size()) return found;
  // Steps one byte past each hit, so overlapping occurrences are tried too; the first aligned one
  // is kept.
  for (std::size_t pos = h.find(f); pos != std::string_view::npos; pos = h.find(f, pos + 1)) {
    if (label_aligned(f, h, pos, is_hostname_regex)) {
      found.first = pos;
      break;
    }
  }
  if (found.first == std::string_view::npos) return found;
  // Scans back from the last occurrence; found.first is itself an occurrence, so rfind reaches it
  // before running out and the loop ends there, and last falls back to first when nothing later
  // aligns.
  for (std::size_t pos = h.rfind(f); pos != found.first; pos = h.rfind(f, pos - 1)) {
    if (label_aligned(f, h, pos, is_hostname_regex)) {
      found.last = pos;
      return found;
    }
  }
  found.last = found.first;
  return found;
}

bool match_hostname_anchor(std::string_view f, std::string_view h, bool is_hostname_regex) {
  return hostname_anchor_positions(f, h, is_hostname_regex).first != std::string_view::npos;
}

bool match_right_anchored_plain(std::uint32_t mask, const std::vector<std::string_view>& pattern,
                                const Request& request) {
  // The MatchCase bit selects the URL with its case kept instead of request.url().
  const std::string_view url = (mask & Mask::MatchCase) ? request.case_kept_url() : request.url();
  if (pattern.empty()) return true;
  return std::any_of(pattern.begin(), pattern.end(), [&](std::string_view p) { return url.ends_with(p); });
}

bool match_network_filter(const EngineBuffer& storage, const fb::NetworkFilterTable& filter,
                          const Request& request, RegexManager& regex_manager) {
  const std::uint32_t mask = filter.mask();
  // The mask and domain gates come first, so the pattern, and any regex, is tried only for filters
  // that pass them.
  if (!type_allowed(mask, request.request_type())) return false;
  // A third-party request needs the ThirdParty bit, any other request needs FirstParty.
  if (!(mask & (request.is_third_party() ? Mask::ThirdParty : Mask::FirstParty))) return false;
  // A request that is neither HTTP nor HTTPS passes both scheme checks.
  if (request.is_https() && !(mask & Mask::FromHttps)) return false;
  if (request.is_http() && !(mask & Mask::FromHttp)) return false;
  if (!method_allowed(mask, request.method())) return false;
  if (!domains_allowed(storage, filter, request)) return false;

  const std::string_view url = (mask & Mask::MatchCase) ? request.case_kept_url() : request.url();
  const StoredPattern pattern(filter);
  const bool left = mask & Mask::IsLeftAnchor;
  const bool right = mask & Mask::IsRightAnchor;
  // The filter's byte offset inside the store differs for each stored filter and serves as its key
  // in the regex cache.
  const auto key = static_cast<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(&filter) -
                                              storage.data());
  auto regex_matches = [&](std::size_t start) {
    // Pattern strings are gathered only if the manager needs them to compile.
    return regex_manager.matches_lazily(mask, key, url, start, [&] { return pattern.strings(); });
  };

  if (!(mask & Mask::IsHostnameAnchor)) {
    // Without a host anchor a regex runs over the whole URL from 0; plain patterns then go by the
    // anchor bits: both means equality, left a prefix, right a suffix, none a substring.
    if (mask & (Mask::IsRegex | Mask::IsCompleteRegex)) return regex_matches(0);
    if (left && right) return pattern.any([&](std::string_view p) { return url == p; });
    if (left) return pattern.any([&](std::string_view p) { return url.starts_with(p); });
    if (right) return pattern.any([&](std::string_view p) { return url.ends_with(p); });
    return pattern.any([&](std::string_view p) { return url.find(p) != url.npos; });
  }

  const std::optional<std::string_view> stored_host = storage.hostname_of(filter);
  // A host-anchored filter with no stored host cannot be matched, and the process aborts.
  if (!stored_host) std::abort();  // the parser never makes one
  const std::string_view host = *stored_host;
  const HostnameAnchorPositions at =
      hostname_anchor_positions(host, request.hostname(), mask & Mask::IsHostnameRegex);
  // No label-aligned occurrence of the filter host means no match, whatever the pattern.
  if (at.first == std::string_view::npos) return false;
  // Right-anchored only: a non-empty pattern is tested against the end of the whole URL, not the
  // rest after the host.
  if (right && !left) {
    if (!pattern.empty()) return pattern.any([&](std::string_view p) { return url.ends_with(p); });
    // The request host ends with the filter host at a label boundary (one
    // trailing "." aside on either): "x.adhost.com", not "adhost.com.notadhost.com".
    const std::string_view h = without_final_dot(request.hostname());
    const std::string_view f = without_final_dot(host);
    return h.ends_with(f) &&
           (h.size() == f.size() || f.starts_with('.') || h[h.size() - f.size() - 1] == '.');
  }
  // The pattern is compared with what follows the filter host in the
  // address. The host may hold it more than once ("loadhost.com.adhost.com"
  // for "adhost.com"): the first and the last label-aligned occurrence are
  // tried. A later rest is a part of the first one, which is enough for a
  // pattern that may start anywhere in it; a pattern tied to the start of the
  // rest begins with what may follow a host ("/", "^", ":", "?"), which only
  // the last occurrence can leave.
  auto rest_matches = [&](std::size_t pos) {
    // An empty filter host stands before the whole address.
    const std::size_t start = host.empty() ? 0 : request.hostname_start() + pos + host.size();
    if (mask & Mask::IsRegex) return regex_matches(start);
    // A start past the URL's end leaves an empty rest.
    const std::string_view rest = start <= url.size() ? url.substr(start) : std::string_view();
    if (right && left) return pattern.any([&](std::string_view p) { return rest == p; });
    if (left) return pattern.any([&](std::string_view p) { return rest.starts_with(p); });
    // Right-only was handled above, so this is the unanchored case: a substring of the rest.
    return pattern.any([&](std::string_view p) { return rest.find(p) != rest.npos; });
  };
  // The last occurrence is tried only when it differs from the first.
  return rest_matches(at.first) || (at.last != at.first && rest_matches(at.last));
}

std::string stored_rule_text(const EngineBuffer& storage, const fb::NetworkFilterTable& filter) {
  // A stored raw line wins. Otherwise the text is rebuilt as the prefix chosen by the exception
  // bit, the host and the stored tail, with "^" when no tail is stored; with no host either, the
  // result is empty.
  if (const auto* raw_line = filter.raw_line()) return std::string(view(raw_line));
  const std::optional<std::string_view> hostname = storage.hostname_of(filter);
  if (!hostname) return std::string();
  std::string text(rule_text_host_prefix((filter.mask() & Mask::IsException) != 0));
  text += *hostname;
  const auto* tail = filter.rule_tail();
  text += tail != nullptr ? view(tail) : std::string_view("^");
  return text;
}

std::optional<MatchedFilter> read_matched_filter(const EngineBuffer& storage,
                                                 const fb::NetworkFilterTable& filter) {
  // Stores not built in debug mode report no filter details.
  if (!storage.debug()) return std::nullopt;
  MatchedFilter matched;
  matched.rule_text = stored_rule_text(storage, filter);
  const std::uint32_t list_index = filter.list_index();
  const std::uint32_t line_index = filter.line_index();
  // A location is reported only when neither index holds 0xFFFFFFFF.
  if (list_index != 0xFFFFFFFFu && line_index != 0xFFFFFFFFu)
    matched.location = std::make_pair(list_index, line_index);
  return matched;
}

// The view keeps a reference to the store and a pointer into it, so the store must outlive the
// view.
NetworkFilterListView::NetworkFilterListView(const EngineBuffer& storage, NetworkListId list)
    : storage_(storage), list_(storage.network_list(list)), list_id_(list) {}

template <class OnMatch>
void NetworkFilterListView::walk(const Request& request, const std::set<std::string>& tags,
                                 RegexManager& regex_manager, OnMatch&& on_match) const {
  const auto* index = list_->filter_map_index();
  const auto* values = list_->filter_map_values();
  // An empty index holds no candidates.
  if (index->size() == 0) return;
  // Returns false to stop the walk.
  const KeyDirectory& directory = storage_.key_directory(list_id_);
  const std::uint32_t* keys = index->data();
  const std::uint8_t* host_bits = storage_.host_bits(list_id_).data();
  auto visit_key = [&](std::uint64_t value) {
    // Only the low 32 bits of a hash or token serve as the key, so unrelated values may share one;
    // every candidate is still checked by match_network_filter.
    const auto key = static_cast<std::uint32_t>(value);
    // The directory narrows the search to a bucket; its keys are taken as ascending, so the scan
    // skips smaller keys and stops at the first larger one.
    auto [pos, bucket_end] = directory.bucket(key);
    while (pos < bucket_end && keys[pos] < key) ++pos;
    for (; pos < bucket_end && keys[pos] == key; ++pos) {
      // A host that is no run of the request host's labels cannot match:
      // turned down without reading the filter.
      const std::uint8_t host_bit = host_bits[pos];
      // host_bits holds, per index position, either kAnyHost, which skips this screen, or the
      // number of a bit in the request's host_label_bits that must be set.
      if (host_bit != EngineBuffer::kAnyHost && ((request.host_label_bits() >> host_bit) & 1) == 0) continue;
      const fb::NetworkFilterTable& filter = *values->Get(pos);
      if (!match_network_filter(storage_, filter, request, regex_manager)) continue;
      // The tag is tested after the full match, so a tagged filter is reported only when its tag
      // is in the given set.
      if (const auto* tag = filter.tag(); tag != nullptr && !tags.contains(tag->str())) continue;
      ListMatch match;
      if (const auto* option = filter.modifier_option()) match.modifier_option = option->str();
      match.filter = read_matched_filter(storage_, filter);
      match.mask = filter.mask();
      // A false answer from on_match ends the whole walk, not only this key.
      if (!on_match(std::move(match))) return false;
    }
    return true;
  };
  // Source host hashes are visited before tokens, which decides which match check returns first.
  for (std::uint64_t h : request.source_hostname_hashes())
    if (!visit_key(h)) return;
  for (std::uint64_t t : request.tokens())
    if (!visit_key(t)) return;
}

std::optional<ListMatch> NetworkFilterListView::check(const Request& request,
                                                      const std::set<std::string>& tags,
                                                      RegexManager& regex_manager) const {
  std::optional<ListMatch> found;
  // Stops the walk at the first reported match.
  walk(request, tags, regex_manager, [&](ListMatch match) {
    found = std::move(match);
    return false;
  });
  return found;
}

std::vector<ListMatch> NetworkFilterListView::check_all(const Request& request,
                                                        RegexManager& regex_manager) const {
  // An empty tag set, so every tagged filter is skipped.
  static const std::set<std::string> kNoTags;
  std::vector<ListMatch> matches;
  walk(request, kNoTags, regex_manager, [&](ListMatch match) {
    matches.push_back(std::move(match));
    return true;
  });
  return matches;
}

}  // namespace tessary::filter_engine
