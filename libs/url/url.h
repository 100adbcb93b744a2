// A parsed address: the basic URL parser of the URL Standard (without state
// override), its serialization and its components.
//
// A parsed `Url` holds its serialization (`href`) and the positions of its
// components inside it, so reading a component or the whole address costs
// nothing. Parsing never throws and never aborts: bad input is a `ParseError`.
// Input is read as UTF-8; ill-formed sequences count as U+FFFD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/expected.h"
#include "url/host_parser.h"
#include "url/parse_error.h"

namespace tessary::url {

class Url {
 public:
  // The basic URL parser of the URL Standard without state override, against
  // an optional base address.
  static Expected<Url, ParseError> parse(std::string_view input, const Url* base = nullptr);

  // The serialization, fragment included.
  std::string_view href() const { return href_; }
  // The scheme in ASCII lower case, without ":".
  std::string_view scheme() const { return std::string_view(href_).substr(0, scheme_end_); }
  // http, https, ws, wss, ftp and file.
  bool is_special() const { return special_; }
  std::string_view username() const;
  std::string_view password() const;
  bool has_credentials() const { return !username().empty() || !password().empty(); }

  HostType host_type() const { return host_type_; }
  // False only for the null host; the empty host counts as a host.
  bool has_host() const { return host_type_ != HostType::None; }
  // The serialized host; empty for the null and the empty host.
  std::string_view host() const;
  // The port, unless none was written or it is the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }

  // The serialized path: the opaque path as it stands, or "/" and each
  // segment ("" for an empty path list).
  std::string_view path() const;
  bool has_opaque_path() const { return opaque_path_; }
  // Without the leading "?" / "#"; nullopt when the address has none.
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;

  // The ASCII serialization of the address's origin: "scheme://host[:port]"
  // for tuple origins, "null" for opaque ones.
  std::string origin() const;

  // Replaces the query: nullopt removes it with its "?"; a text is
  // percent-encoded as the parser's query state does (a leading "?" is kept
  // as part of the query).
  void set_query(std::optional<std::string_view> query);
  // Replaces the fragment in the same way, with the fragment encoding.
  void set_fragment(std::optional<std::string_view> fragment);

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class Parser;
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  std::string href_;
  std::uint32_t scheme_end_ = 0;      // position of ":"
  std::uint32_t username_end_ = 0;    // end of the user name (after "//")
  std::uint32_t host_start_ = 0;
  std::uint32_t host_end_ = 0;
  std::uint32_t path_start_ = 0;      // after any "/." that keeps "//" from reading as a host
  std::uint32_t query_start_ = kAbsent;     // position of "?"
  std::uint32_t fragment_start_ = kAbsent;  // position of "#"
  std::optional<std::uint16_t> port_;
  HostType host_type_ = HostType::None;
  bool special_ = false;
  bool opaque_path_ = false;
};

}  // namespace tessary::url
