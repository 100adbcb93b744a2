// A network request as the filter engine compares it: the parsed request
// address, its tokens, the source page's host hashes and the request's
// type, method and party.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/expected.h"
#include "filter_engine/inline_buffer.h"

namespace tessary::filter_engine {

// The kind of resource a request fetches, which the matcher compares with
// a filter's type bits. The numbers are fixed; the gaps between them are
// numbers no request type uses.
enum class RequestType : std::uint8_t {
  CspReport = 1,
  Document = 2,
  Font = 5,
  Image = 6,
  Media = 7,
  Object = 8,
  Other = 9,
  Ping = 10,
  Script = 11,
  Stylesheet = 12,
  Subdocument = 13,
  Websocket = 14,
  XmlHttpRequest = 16,
};

enum class RequestMethod : std::uint8_t {
  Connect = 0,
  Delete = 1,
  Get = 2,
  Head = 3,
  Options = 4,
  Patch = 5,
  Post = 6,
  Put = 7,
  Other = 8,
  Empty = 255,
};

enum class RequestError : std::uint8_t { HostnameParse, SourceHostnameParse, InvalidUnicode };

// A filter host can name a request host only as a run of whole labels of
// it ("b.c" in "a.b.c.d"). Each such run sets one of 64 bits; a filter
// whose host's bit is not among a request's cannot match it, which the
// matcher checks before it reads the filter.
std::uint64_t host_label_run_bit(std::string_view run);
// The bits of every run of whole labels of `host` (all bits for a host of
// very many labels).
std::uint64_t host_label_run_bits(std::string_view host);

// "hostname parsing failed", "source hostname parsing failed",
// "invalid Unicode provided".
std::string_view request_error_text(RequestError error);

// The method code of a method text, ASCII letters compared without case.
RequestMethod request_method_code(std::string_view text);

// Built once per request and only read afterwards. The three forms of the
// address, the tokens and the source page's host hashes live inside the
// object for all but very long addresses and hosts, so building a request
// for a page seen before allocates nothing.
class Request {
 public:
  // Fails only with HostnameParse, when the request address does not parse.
  // A source address that does not parse is no error: the request is then
  // third-party and has no source hashes. An address of the "ws" or "wss"
  // scheme is a Websocket request whatever `type` says.
  static Expected<Request, RequestError> create(std::string_view url, std::string_view source_url,
                                                RequestType type, RequestMethod method);

  // The parsed request address, letter case as given except in the host,
  // which is in ASCII lower case: host names do not depend on letter case,
  // while paths may ("match-case" rules compare this form).
  std::string_view case_kept_url() const { return text(0, url_size_); }
  // `case_kept_url` with ASCII letters in small letters.
  std::string_view url() const { return text(url_size_, url_size_); }
  // Its host in ASCII lower case (ASCII form).
  std::string_view hostname() const { return text(url_size_ + hostname_start_, hostname_size_); }
  // Byte position of `hostname` in `url` and `case_kept_url`.
  std::size_t hostname_start() const { return hostname_start_; }
  // The address exactly as the caller gave it.
  std::string_view raw_url() const { return text(raw_start_, raw_size_); }
  // The tokens of `url`, then one final 0.
  std::span<const std::uint64_t> tokens() const { return tokens_.span(); }
  // Hashes of the source host (ASCII lower case, one final "." left out:
  // "domain=" names a site without it), of each of its suffixes
  // after a "." that is at most kLongestDomainName bytes long (no longer one
  // can name a host), then of "name.*" for each such suffix of the host's
  // part before its public suffix ("www.shop" and "shop" for
  // www.shop.co.uk), which entity entries of "domain=" are filed under;
  // empty when the source does not parse or its host is empty once that "."
  // is left out (any other source host gives at least its own hash).
  std::span<const std::uint64_t> source_hostname_hashes() const { return source_hashes_.span(); }
  // host_label_run_bits of `hostname`.
  std::uint64_t host_label_bits() const { return host_label_bits_; }

  bool is_http() const { return is_http_; }
  bool is_https() const { return is_https_; }
  // http, https, ws and wss addresses; the engine answers nothing for others.
  bool is_supported() const { return is_supported_; }
  // The source does not parse, or its registrable domain differs from the
  // request's (letter case counts).
  bool is_third_party() const { return is_third_party_; }
  RequestMethod method() const { return method_; }
  RequestType request_type() const { return request_type_; }

 private:
  // Room in place for the three forms of an address of about 130 bytes, for
  // the tokens of nearly any address and for the source hashes of nearly
  // any page.
  static constexpr std::size_t kTextInPlace = 400;
  static constexpr std::size_t kTokensInPlace = 40;
  static constexpr std::size_t kSourceHashesInPlace = 16;

  Request() = default;

  std::string_view text(std::size_t start, std::size_t size) const {
    return std::string_view(text_.data() + start, size);
  }

  // `case_kept_url`, then `url`, then `raw_url` unless it equals
  // `case_kept_url` (then `raw_start_` is 0).
  InlineBuffer<char, kTextInPlace> text_;
  std::size_t url_size_ = 0;
  std::size_t hostname_start_ = 0;
  std::size_t hostname_size_ = 0;
  std::size_t raw_start_ = 0;
  std::size_t raw_size_ = 0;
  InlineBuffer<std::uint64_t, kTokensInPlace> tokens_;
  InlineBuffer<std::uint64_t, kSourceHashesInPlace> source_hashes_;
  std::uint64_t host_label_bits_ = ~std::uint64_t{0};
  bool is_http_ = false;
  bool is_https_ = false;
  bool is_supported_ = false;
  bool is_third_party_ = false;
  RequestMethod method_ = RequestMethod::Get;
  RequestType request_type_ = RequestType::Other;
};

}  // namespace tessary::filter_engine
