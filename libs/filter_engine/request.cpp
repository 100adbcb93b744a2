#include "filter_engine/request.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/ascii.h"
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

// No host name is longer than this; a longer suffix cannot name one.
constexpr std::size_t kLongestHostName = 253;

// The hash of the whole host, then of every suffix after a "." that is at
// most 253 bytes long. Hashing only the short suffixes keeps the cost linear
// in the host's length (the whole host is hashed once).
void append_suffix_hashes(std::string_view host, std::vector<std::uint64_t>& hashes) {
  hashes.push_back(seahash(host));
  const std::size_t first =
      host.size() > kLongestHostName + 1 ? host.size() - kLongestHostName - 1 : 0;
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
  char entity[kLongestHostName + 2];
  if (name.size() > kLongestHostName) return;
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

// What a request needs of its source page. The pages of a browser make
// many requests in a row, a few pages (tabs, frames) at a time, so the last
// few sources read are kept, per thread. Requests share the host hashes
// with the kept page, so that a page dropped from here stays whole for the
// requests made from it.
struct SourcePage {
  std::string text;  // the source URL as given
  bool parsed = false;
  std::string domain;  // registrable domain, in ASCII lower case
  // Null when there are none. Only requests read them; the page refills
  // them in place once no request holds them.
  std::shared_ptr<std::vector<std::uint64_t>> host_hashes;
};

// Fills `page` for `source_url`, reusing what it holds.
void read_source_page(std::string_view source_url, SourcePage& page) {
  thread_local ParsedUrl source;
  release_if_large(source.serialization);
  release_if_large(page.text);
  page.text.assign(source_url);
  page.parsed = false;
  page.domain.clear();
  std::shared_ptr<std::vector<std::uint64_t>> hashes = std::move(page.host_hashes);
  if (!parse_url(source_url, source)) return;
  lower_host(source);
  page.parsed = true;
  page.domain.assign(source.domain());
  if (source.host().empty()) return;
  // Requests made from the page before may still read its hashes.
  if (!hashes || hashes.use_count() != 1) hashes = std::make_shared<std::vector<std::uint64_t>>();
  hashes->clear();
  append_suffix_hashes(source.host(), *hashes);
  append_entity_hashes(source, *hashes);
  page.host_hashes = std::move(hashes);
}

const SourcePage& source_page(std::string_view source_url) {
  constexpr std::size_t kKept = 4;
  thread_local std::array<std::optional<SourcePage>, kKept> kept;
  thread_local std::size_t next = 0;
  for (const std::optional<SourcePage>& page : kept)
    if (page && page->text == source_url) return *page;
  std::optional<SourcePage>& slot = kept[next];
  next = (next + 1) % kKept;
  if (!slot) slot.emplace();
  read_source_page(source_url, *slot);
  return *slot;
}

}  // namespace

namespace {

// A run's hash folds the hashes of its labels, so the runs of a host cost
// one pass over its bytes (each label hashed once) and a step per run
// rather than a pass over each run's bytes.
constexpr std::uint64_t kLabelHashBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kLabelHashPrime = 0x100000001b3ULL;
constexpr std::uint64_t kRunHashBasis = 0x2545f4914f6cdd1dULL;
constexpr std::uint64_t kRunHashMultiplier = 0x9e3779b97f4a7c15ULL;

std::uint64_t extend_run(std::uint64_t run, std::uint64_t label) {
  return (run ^ label) * kRunHashMultiplier;
}

std::uint64_t run_bit_of_hash(std::uint64_t h) { return std::uint64_t{1} << (h >> 58); }

// Calls `on_label(hash)` for each label of `text` ("." separated; empty
// labels count), in order.
template <class OnLabel>
void for_each_label_hash(std::string_view text, OnLabel on_label) {
  std::uint64_t h = kLabelHashBasis;
  for (char c : text) {
    if (c == '.') {
      on_label(h);
      h = kLabelHashBasis;
    } else {
      h = (h ^ static_cast<unsigned char>(c)) * kLabelHashPrime;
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

RequestType request_type_code(std::string_view text) {
  struct Entry {
    std::string_view text;
    RequestType type;
  };
  static constexpr Entry kTypes[] = {
      {"csp_report", RequestType::CspReport},   {"document", RequestType::Document},
      {"main_frame", RequestType::Document},    {"font", RequestType::Font},
      {"image", RequestType::Image},            {"imageset", RequestType::Image},
      {"media", RequestType::Media},            {"object", RequestType::Object},
      {"object_subrequest", RequestType::Object}, {"other", RequestType::Other},
      {"ping", RequestType::Ping},              {"beacon", RequestType::Ping},
      {"script", RequestType::Script},          {"stylesheet", RequestType::Stylesheet},
      {"subdocument", RequestType::Subdocument}, {"sub_frame", RequestType::Subdocument},
      {"websocket", RequestType::Websocket},    {"xmlhttprequest", RequestType::XmlHttpRequest},
      {"xhr", RequestType::XmlHttpRequest},
  };
  for (const Entry& e : kTypes)
    if (e.text == text) return e.type;
  return RequestType::Other;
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
                                                std::string_view request_type,
                                                std::string_view method) {
  // The parse goes through one buffer per thread, which keeps its room from
  // one request to the next; the request copies what it keeps.
  thread_local ParsedUrl parsed;
  release_if_large(parsed.serialization);
  if (!parse_url(url, parsed)) return unexpected(RequestError::HostnameParse);
  lower_host(parsed);

  Request request;
  request.method = request_method_code(method);

  const SourcePage& source = source_page(source_url);
  request.is_third_party = !source.parsed || source.domain != parsed.domain();

  const std::string_view scheme = parsed.scheme();
  bool websocket = false;
  if (scheme == "http") {
    request.is_http = request.is_supported = true;
  } else if (scheme == "https") {
    request.is_https = request.is_supported = true;
  } else if (scheme == "ws" || scheme == "wss") {
    request.is_supported = true;
    websocket = true;
  }
  request.request_type = websocket ? RequestType::Websocket : request_type_code(request_type);

  request.source_hostname_hashes_ = source.host_hashes;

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
  request.hostname_start = parsed.host_start;
  request.hostname_size_ = parsed.host_end - parsed.host_start;

  TokenBuffer buffer;
  tokenize(request.url(), {}, buffer);
  request.tokens_.reserve(buffer.size() + 1);
  request.tokens_.append(buffer.begin(), buffer.size());
  request.tokens_.push_back(0);
  request.host_label_bits = host_label_run_bits(request.hostname());
  return request;
}

}  // namespace tessary::filter_engine
