#include "filter_engine/request.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/dns_name.h"
#include "common/fnv1a.h"
#include "filter_engine/seahash.h"
#include "filter_engine/tokenizer.h"
#include "filter_engine/url_parser.h"

namespace tessary::filter_engine {
namespace {

// Host names do not depend on letter case: the host is compared, hashed
// and split by the suffix list in ASCII lower case.
void lower_host(ParsedUrl& parsed) {
  ascii_lower_in_place(
      std::span(parsed.serialization).subspan(parsed.host_start, parsed.host_end - parsed.host_start));
}

// The hash of the whole host, then of every suffix after a "." that could
// name a host (at most kLongestDomainName bytes). Hashing only those keeps
// the cost linear in the host's length (the whole host is hashed once).
void append_suffix_hashes(std::string_view host, std::vector<std::uint64_t>& hashes) {
  hashes.push_back(seahash(host));
  const std::size_t first =
      host.size() > kLongestDomainName + 1 ? host.size() - kLongestDomainName - 1 : 0;
  for (std::size_t i = first; i < host.size(); ++i) {
    if (host[i] == '.' && i + 1 < host.size()) hashes.push_back(seahash(host.substr(i + 1)));
  }
}

// For an entity entry "name.*" of a "domain=" option: the hash of "name.*"
// for the part of the host before its public suffix and for each of that
// part's suffixes after a ".". Hosts without a registrable domain give none.
void append_entity_hashes(const ParsedUrl& source, std::vector<std::uint64_t>& hashes) {
  if (!source.public_suffix_start) return;
  // The host up to the "." before its public suffix.
  const std::size_t name_end = *source.public_suffix_start - 1;
  const std::string_view name =
      std::string_view(source.serialization).substr(source.host_start, name_end - source.host_start);
  // A name has a registrable domain after it, so it is shorter than a host
  // name: the forms are put together in place.
  char entity[kLongestDomainName + 2];
  if (name.size() > kLongestDomainName) return;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (i != 0 && name[i - 1] != '.') continue;
    const std::size_t size = name.size() - i;
    std::memcpy(entity, name.data() + i, size);
    entity[size] = '.';
    entity[size + 1] = '*';
    hashes.push_back(seahash(std::string_view(entity, size + 2)));
  }
}

// Buffers kept from one use to the next give their room back once one odd
// address has made them this large.
constexpr std::size_t kRoomKept = std::size_t{1} << 16;

void release_if_large(std::string& buffer) {
  if (buffer.capacity() > kRoomKept) buffer = std::string();
}

// What a request needs of its source page.
struct SourcePage {
  std::string text;  // the source URL as given
  bool parsed = false;
  std::string domain;  // registrable domain, in ASCII lower case
  // Empty when the source does not parse or has an empty host.
  std::vector<std::uint64_t> host_hashes;
};

// What building requests on one thread keeps from one request to the next.
// Each piece saves work that the requests of a page repeat, and none can go
// stale: a parse buffer holds no answer (each parse overwrites it whole; only
// its room is kept), and every answer kept is keyed by the whole text it was
// made from and depends on nothing else but the suffix list, which is loaded
// once per process and never changes.
class RequestContext {
 public:
  // The one context of the calling thread.
  static RequestContext& of_this_thread() {
    thread_local RequestContext context;
    return context;
  }

  // The request address parsed (in the kept buffer), or null when it does
  // not parse.
  ParsedUrl* parse_request_address(std::string_view url) {
    release_if_large(request_address_.serialization);
    return parse_url(url, request_address_, domains_) ? &request_address_ : nullptr;
  }

  // What a request needs of its page, read from `source_url` unless one of
  // the last few pages came from the very same text; a page read anew takes
  // the oldest slot and reuses its room.
  const SourcePage& source_page(std::string_view source_url) {
    for (const std::optional<SourcePage>& page : source_pages_)
      if (page && page->text == source_url) return *page;
    std::optional<SourcePage>& slot = source_pages_[next_page_];
    next_page_ = (next_page_ + 1) % source_pages_.size();
    if (!slot) slot.emplace();
    read_source_page(source_url, *slot);
    return *slot;
  }

 private:
  void read_source_page(std::string_view source_url, SourcePage& page) {
    release_if_large(source_address_.serialization);
    release_if_large(page.text);
    page.text.assign(source_url);
    page.parsed = false;
    page.domain.clear();
    page.host_hashes.clear();
    // A page counts by its host alone: what follows it is not read.
    if (!parse_url(source_url, source_address_, domains_, ParseReach::ThroughHost)) return;
    lower_host(source_address_);
    page.parsed = true;
    page.domain.assign(source_address_.domain());
    // A page's host names the same site with one final "." as without it
    // (the party test's registrable domain leaves it out too), so "domain="
    // options, written without it, are matched with the host read without it.
    const std::string_view host = without_final_dot(source_address_.host());
    if (host.empty()) return;
    append_suffix_hashes(host, page.host_hashes);
    append_entity_hashes(source_address_, page.host_hashes);
  }

  // The request address and the source address parsed last: their room
  // saves an allocation per parse.
  ParsedUrl request_address_;
  ParsedUrl source_address_;
  // The last four source pages read, by their URL text: a browser's pages
  // make many requests in a row, a few pages (tabs, frames) at a time, and
  // a page kept saves parsing its address and hashing its host again.
  std::array<std::optional<SourcePage>, 4> source_pages_;
  std::size_t next_page_ = 0;
  // The registrable domains of the last hosts of both kinds of address, by
  // host: they save the suffix-list lookup, which costs more than the rest
  // of a parse.
  RecentDomains domains_;
};

}  // namespace

namespace {

// A run's hash folds the hashes of its labels, so the runs of a host cost
// one pass over its bytes (each label hashed once) and a step per run
// rather than a pass over each run's bytes.
constexpr std::uint64_t kRunHashBasis = 0x2545f4914f6cdd1dULL;
constexpr std::uint64_t kRunHashMultiplier = 0x9e3779b97f4a7c15ULL;

std::uint64_t extend_run(std::uint64_t run, std::uint64_t label) {
  return (run ^ label) * kRunHashMultiplier;
}

std::uint64_t run_bit_of_hash(std::uint64_t h) { return std::uint64_t{1} << (h >> 58); }

// Calls `on_label(hash)` for each label of `text` ("." separated; empty
// labels count), in order. A label's hash is its FNV-1a hash.
template <class OnLabel>
void for_each_label_hash(std::string_view text, OnLabel on_label) {
  std::uint64_t h = kFnv1aOffsetBasis;
  for (char c : text) {
    if (c == '.') {
      on_label(h);
      h = kFnv1aOffsetBasis;
    } else {
      h = fnv1a_extend(h, c);
    }
  }
  on_label(h);
}

}  // namespace

std::uint64_t host_label_run_bit(std::string_view run) {
  std::uint64_t h = kRunHashBasis;
  for_each_label_hash(run, [&](std::uint64_t label) { h = extend_run(h, label); });
  return run_bit_of_hash(h);
}

std::uint64_t host_label_run_bits(std::string_view host) {
  constexpr std::size_t kMostLabels = 16;
  std::uint64_t labels[kMostLabels];
  std::size_t count = 0;
  bool too_many = false;
  for_each_label_hash(host, [&](std::uint64_t label) {
    if (count == kMostLabels) {
      too_many = true;
      return;
    }
    labels[count++] = label;
  });
  if (too_many) return ~std::uint64_t{0};
  std::uint64_t bits = 0;
  for (std::size_t start = 0; start < count; ++start) {
    std::uint64_t h = kRunHashBasis;
    for (std::size_t end = start; end < count; ++end) {
      h = extend_run(h, labels[end]);
      bits |= run_bit_of_hash(h);
    }
  }
  return bits;
}

std::string_view request_error_text(RequestError error) {
  switch (error) {
    case RequestError::HostnameParse:
      return "hostname parsing failed";
    case RequestError::SourceHostnameParse:
      return "source hostname parsing failed";
    case RequestError::InvalidUnicode:
      return "invalid Unicode provided";
  }
  return "hostname parsing failed";
}

RequestMethod request_method_code(std::string_view text) {
  if (text.empty()) return RequestMethod::Empty;
  struct Entry {
    std::string_view text;
    RequestMethod method;
  };
  static constexpr Entry kMethods[] = {
      {"connect", RequestMethod::Connect}, {"delete", RequestMethod::Delete},
      {"get", RequestMethod::Get},         {"head", RequestMethod::Head},
      {"options", RequestMethod::Options}, {"patch", RequestMethod::Patch},
      {"post", RequestMethod::Post},       {"put", RequestMethod::Put},
  };
  for (const Entry& e : kMethods)
    if (ascii_iequals(e.text, text)) return e.method;
  return RequestMethod::Other;
}

Expected<Request, RequestError> Request::create(std::string_view url, std::string_view source_url,
                                                RequestType type, RequestMethod method) {
  RequestContext& context = RequestContext::of_this_thread();
  ParsedUrl* const address = context.parse_request_address(url);
  if (address == nullptr) return unexpected(RequestError::HostnameParse);
  ParsedUrl& parsed = *address;
  lower_host(parsed);

  Request request;
  request.method_ = method;

  const SourcePage& source = context.source_page(source_url);
  request.is_third_party_ = !source.parsed || source.domain != parsed.domain();
  request.source_hashes_.append(source.host_hashes.data(), source.host_hashes.size());

  const std::string_view scheme = parsed.scheme();
  bool websocket = false;
  if (scheme == "http") {
    request.is_http_ = request.is_supported_ = true;
  } else if (scheme == "https") {
    request.is_https_ = request.is_supported_ = true;
  } else if (scheme == "ws" || scheme == "wss") {
    request.is_supported_ = true;
    websocket = true;
  }
  request.request_type_ = websocket ? RequestType::Websocket : type;

  const std::string_view case_kept = parsed.serialization;
  const bool raw_is_case_kept = url == case_kept;
  request.text_.reserve(2 * case_kept.size() + (raw_is_case_kept ? 0 : url.size()));
  request.text_.append(case_kept.data(), case_kept.size());
  request.text_.append(case_kept.data(), case_kept.size());
  ascii_lower_in_place(std::span(request.text_.data() + case_kept.size(), case_kept.size()));
  request.url_size_ = case_kept.size();
  if (raw_is_case_kept) {
    request.raw_start_ = 0;
  } else {
    request.raw_start_ = request.text_.size();
    request.text_.append(url.data(), url.size());
  }
  request.raw_size_ = url.size();
  request.hostname_start_ = parsed.host_start;
  request.hostname_size_ = parsed.host_end - parsed.host_start;

  TokenBuffer buffer;
  tokenize(request.url(), {}, buffer);
  request.tokens_.reserve(buffer.size() + 1);
  request.tokens_.append(buffer.begin(), buffer.size());
  request.tokens_.push_back(0);
  request.host_label_bits_ = host_label_run_bits(request.hostname());
  return request;
}

}  // namespace tessary::filter_engine
