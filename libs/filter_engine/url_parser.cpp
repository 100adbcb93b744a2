// Request addresses as the filter engine reads them: scheme, host (ASCII
// form) and registrable domain, and what follows the host as the URL
// Standard writes it for a special scheme (as given for other schemes).

#include "filter_engine/url_parser.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "common/address_input.h"
#include "common/ascii.h"
#include "common/authority_scan.h"
#include "common/dns_name.h"
#include "common/text.h"
#include "common/url_host.h"
#include "common/url_scheme.h"
#include "filter_engine/idna.h"
#include "filter_engine/plain_host_scan.h"
#include "filter_engine/serialized_tail_scan.h"
#include "public_suffix/public_suffix.h"
#include "url/encoding.h"
#include "url/url.h"

namespace tessary::filter_engine {
namespace {

// "#", "/", "?" and, for special schemes, a backslash end the authority.
bool ends_authority(char c, bool special) {
  static constexpr std::array<std::uint8_t, 256> kEnds = [] {
    std::array<std::uint8_t, 256> table{};
    table['#'] = table['/'] = table['?'] = 1;
    table['\\'] = 2;
    return table;
  }();
  const std::uint8_t end = kEnds[static_cast<unsigned char>(c)];
  return end == 1 || (end == 2 && special);
}

// Appends the user name, ":" and password (the ":" only with a password)
// and "@" (only when anything was written), as the URL parser writes them:
// bytes that are not UTF-8 read as U+FFFD, then the user-information
// percent-encode set applied. An address then has one form of its user
// information, as it has of its path, for a rule to see.
void append_userinfo(std::string& out, std::string_view userinfo) {
  std::string valid;
  if (!is_valid_utf8(userinfo)) {
    valid = url::utf8_decode_lossy(userinfo);
    userinfo = valid;
  }
  const std::size_t colon = userinfo.find(':');
  std::string user;
  std::string password;
  url::percent_encode_append(user, userinfo.substr(0, colon), url::EncodeSet::Userinfo);
  if (colon != std::string_view::npos)
    url::percent_encode_append(password, userinfo.substr(colon + 1), url::EncodeSet::Userinfo);
  if (user.empty() && password.empty()) return;
  out += user;
  if (!password.empty()) {
    out.push_back(':');
    out += password;
  }
  out.push_back('@');
}

// The length of the host at the start of `rest` (what follows the scheme
// and its slashes), and whether it is plain ASCII without (for special
// schemes) "%"; user information before it is appended to `out` and cut
// from `rest`.
std::size_t find_host(std::string_view& rest, bool special, std::string& out, bool& plain) {
  // User information is everything before the authority's last "@".
  const scan::Authority authority = scan::find_authority(rest.data(), 0, rest.size(), special);
  std::size_t host_room = authority.end;
  if (const std::size_t at = authority.last_at; at != scan::kNotFound) {
    append_userinfo(out, rest.substr(0, at));
    rest.remove_prefix(at + 1);
    host_room -= at + 1;
  }

  // The host ends with the authority or at a ":" outside square brackets.
  std::size_t host_len = 0;
  bool in_brackets = false;
  plain = true;
  for (; host_len < host_room; ++host_len) {
    const char c = rest[host_len];
    if (c == ':' && !in_brackets) break;
    if (c == '[') {
      in_brackets = true;
    } else if (c == ']') {
      in_brackets = false;
    } else if (static_cast<unsigned char>(c) >= 0x80 || (c == '%' && special)) {
      plain = false;
    }
  }
  return host_len;
}

// A host of a special scheme written with percent escapes, read the way
// the URL Standard's host parser reads it: the escapes are decoded first,
// then the host is converted to its ASCII form. Nothing where that parser
// refuses the host: the decoded bytes are not UTF-8 or IDNA rejects them,
// they convert to nothing, or they hold a forbidden domain code point (so
// that "%25" cannot stand for a second round of escapes).
std::optional<std::string> decode_host_escapes(std::string_view host) {
  std::optional<std::string> ascii = idna_to_ascii(percent_decode(host));
  if (!ascii || ascii->empty()) return std::nullopt;
  for (char c : *ascii)
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  return ascii;
}

// A host that is not plain (outside ASCII, or escaped in a special
// address) in its ASCII form: the escapes decoded where the URL Standard
// decodes them (domains of special addresses), then converted with IDNA.
// False where either step refuses it.
bool append_converted_host(std::string& out, std::string_view written, bool special) {
  std::optional<std::string> ascii = special && written.find('%') != std::string_view::npos
                                         ? decode_host_escapes(written)
                                         : idna_to_ascii(written);
  if (!ascii) return false;
  out += *ascii;
  return true;
}

// Appends the host as the engine reads it; false when it is no host. An
// address has many spellings: an IPv6 address in brackets, and a domain of
// a special address that ends in a number (an IPv4 address in any of its
// forms: "127.1", "0x7f.0.0.1", "2130706433"), are read as the URL Standard
// reads them and written in their one text, so that no spelling escapes a
// rule that names the address; one that does not read as an address is no
// host, as the URL Standard has it. An IPv4-mapped address
// ("[::ffff:1.2.3.4]") is the IPv4 address a browser connects to for it,
// and is written as that address ("1.2.3.4"): the rules that name it, by
// host, host and path, "domain=" or party, must meet it in either form.
// Every other host keeps the engine's lenient reading: taken as written
// when plain, else in its ASCII form, and a domain of a special address
// without one final dot.
bool append_host(std::string& out, std::string_view written, bool special, bool plain) {
  if (written.starts_with('[')) return append_bracketed_ipv6_unmapped(out, written);
  const std::size_t start = out.size();
  if (plain) {
    out += written;
  } else if (!append_converted_host(out, written, special)) {
    return false;
  }
  // Hosts of other schemes are opaque: no number is read in them.
  if (!special) return true;
  if (finish_domain(out, start) == DomainKind::NoAddress) return false;
  // "tracker.example." names the same server as "tracker.example": with its
  // final dot kept, it would escape every rule that names the host and
  // what follows it ("||tracker.example^", "||tracker.example/ads/").
  if (out.size() - start > 1 && out.back() == '.') out.pop_back();
  return true;
}

// Labels of 1 to 63 letters, digits, "-" or "_", and a last label that is
// not all digits (an IPv4 address is no domain name).
bool is_domain_name(std::string_view host) {
  if (host.empty()) return false;
  std::size_t label_start = 0;
  bool label_all_digits = true;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const std::size_t len = i - label_start;
      if (len == 0 || len > 63) return false;
      if (i == host.size() && label_all_digits) return false;
      label_start = i + 1;
      label_all_digits = true;
      continue;
    }
    const char c = host[i];
    if (!is_ascii_alnum(c) && c != '-' && c != '_') return false;
    if (!is_ascii_digit(c)) label_all_digits = false;
  }
  return true;
}

// The registrable domain of `host` (start, length) by the suffix list, or
// nothing. A trailing "." stays outside the lookup. Only a domain name is
// looked up, in small letters as the list's rules are written; the range
// found applies to the host as written.
std::optional<std::pair<std::size_t, std::size_t>> find_registrable_domain(std::string_view host) {
  const std::string_view lookup = without_final_dot(host);
  if (lookup.size() > kLongestDomainName || !is_domain_name(lookup)) return std::nullopt;
  char lowered[kLongestDomainName];
  for (std::size_t i = 0; i < lookup.size(); ++i) lowered[i] = ascii_lower(lookup[i]);
  const std::optional<std::size_t> start = registrable_domain_start(std::string_view(lowered, lookup.size()));
  if (!start) return std::nullopt;
  return std::make_pair(*start, lookup.size() - *start);
}

// `kept` (`trimmed` without its tabs and newlines, in `storage`), unless
// `trimmed` is not UTF-8: then `trimmed` read as UTF-8 with replacement,
// and without its tabs and newlines. Kept out of line, as few addresses
// come here.
[[gnu::noinline]] std::string_view without_tabs_and_newlines_in_utf8(std::string_view trimmed,
                                                                    std::string_view kept,
                                                                    std::string& storage) {
  if (is_valid_utf8(trimmed)) return kept;
  storage = url::utf8_decode_lossy(trimmed);
  std::erase_if(storage, is_tab_or_newline);
  return storage;
}

// The address as the URL Standard reads it: C0 controls and spaces cut
// off at either end, tabs and newlines dropped wherever they stand. Bytes
// that are not UTF-8 are read as U+FFFD before that, as the address parser
// reads them: a byte on either side of a dropped newline must not join
// the other into a character. Elsewhere the order makes no difference, and
// the bytes are read with replacement where the engine writes them (user
// information, and what follows the host as the address parser writes it).
std::string_view prepare_address(std::string_view text, std::string& storage) {
  const std::string_view trimmed = trim_c0_controls_and_spaces(text);
  const std::string_view kept = without_tabs_and_newlines(trimmed, storage);
  if (kept.data() == trimmed.data()) return kept;
  return without_tabs_and_newlines_in_utf8(trimmed, kept, storage);
}

// The length of the scheme that `text` begins with: an ASCII letter, then
// letters, digits, "+", "-" and "." up to the first ":". 0 when the text
// begins otherwise or has no ":".
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return 0;
  std::size_t colon = 1;
  while (colon < text.size() && text[colon] != ':') {
    const char c = text[colon];
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return 0;
    ++colon;
  }
  return colon == text.size() ? 0 : colon;
}

// An address of a plain scheme without "//" has no host: the rest is
// written in small letters after the ":", and the empty host stands right
// after it.
void append_hostless_rest(ParsedUrl& url, std::string_view rest) {
  url.serialization.push_back(':');
  for (char c : rest) url.serialization.push_back(ascii_lower(c));
  url.host_start = url.host_end = url.scheme_end + 1;
  url.domain_start = url.domain_end = url.scheme_end + 1;
}

// "://", the user information and the host as the engine reads it; `rest`
// is left at what follows the host. False when the host is no host. Kept
// inline: every address comes here, and left to itself the compiler makes
// it a call, which building a request pays for measurably.
[[gnu::always_inline]] inline bool append_authority(ParsedUrl& url, std::string_view& rest,
                                                    bool special) {
  url.serialization += "://";
  // Most request hosts are plain ASCII names that end the authority, with
  // no user information, port or brackets: one scan finds them.
  std::size_t host_len = plain_host_length(rest.data(), rest.size());
  bool plain = true;  // plain ASCII: taken as it is
  if (host_len < rest.size() && !ends_authority(rest[host_len], special))
    host_len = find_host(rest, special, url.serialization, plain);
  url.host_start = url.serialization.size();
  if (!append_host(url.serialization, rest.substr(0, host_len), special, plain)) return false;
  url.host_end = url.serialization.size();
  rest.remove_prefix(host_len);
  return true;
}

// The length of the port that `after_host` begins with (its ":" and
// digits) when the URL Standard writes it as it stands: 0 for no port, else
// a decimal number up to 65535 without a leading zero that is not the
// scheme's default. Nothing for any other port (empty, the default one,
// with leading zeros, too large, or no number), which the Standard writes
// otherwise or refuses.
std::optional<std::size_t> serialized_port_length(std::string_view after_host, std::uint16_t default_port) {
  if (!after_host.starts_with(':')) return 0;
  std::size_t end = 1;
  while (end < after_host.size() && is_ascii_digit(after_host[end])) ++end;
  const std::size_t digits = end - 1;
  if (digits == 0 || digits > 5 || (digits > 1 && after_host[1] == '0')) return std::nullopt;
  std::uint32_t port = 0;
  for (std::size_t i = 1; i < end; ++i) port = port * 10 + static_cast<std::uint32_t>(after_host[i] - '0');
  if (port > 0xFFFF || port == default_port) return std::nullopt;
  return end;
}

// What follows the host of `text`, as the URL parser writes it out: the
// port, path, query and fragment of its serialization. As given when the
// parser refuses the address (an invalid port, a host it does not take).
void append_written_out_after_host(std::string& out, std::string_view after_host,
                                   std::string_view text) {
  const auto written = url::Url::parse(text);
  if (!written.ok()) {
    out += after_host;
    return;
  }
  if (const std::optional<std::uint16_t> port = written->port()) {
    out.push_back(':');
    out += std::to_string(*port);
  }
  out += written->path();
  if (const std::optional<std::string_view> query = written->query()) {
    out.push_back('?');
    out += *query;
  }
  if (const std::optional<std::string_view> fragment = written->fragment()) {
    out.push_back('#');
    out += *fragment;
  }
}

// What follows the host (port, path, query, fragment). The URL Standard
// writes it in one form for an address of a special scheme: no default or
// empty port, backslashes as slashes, "." and ".." segments resolved
// ("%2e" being a dot too), a "/" for an empty path, and the bytes of its
// percent-encode sets encoded. A rule that names a path must meet that one
// form whatever the spelling, so what is written otherwise is taken as the
// URL parser writes it out. Most addresses come in that form already and
// are kept as they are, after a look at their bytes. Addresses of other
// schemes ("gopher" among them, which the Standard no longer reads as
// special) keep what follows the host as given.
void append_after_host(std::string& out, std::string_view after_host, std::string_view text,
                       SchemeKind kind) {
  if (!kind.special) {
    out += after_host;
    return;
  }
  const std::optional<std::size_t> port = serialized_port_length(after_host, kind.default_port);
  // The tail is looked at where it is copied to, behind the host.
  const std::size_t tail_start = out.size();
  out += after_host;
  if (port && is_serialized_tail(out.data(), tail_start + *port, out.size())) return;
  out.resize(tail_start);
  append_written_out_after_host(out, after_host, text);
}

// The registrable domain of the host, else the whole host, and where its
// public suffix starts.
void note_registrable_domain(ParsedUrl& url, RecentDomains& domains) {
  const auto domain = domains.registrable_domain(url.host());
  const auto [domain_offset, domain_len] =
      domain.value_or(std::make_pair(std::size_t{0}, url.host().size()));
  url.domain_start = url.host_start + domain_offset;
  url.domain_end = url.domain_start + domain_len;
  // The registrable domain is one label, ".", then the public suffix.
  if (domain) {
    const std::size_t dot = url.domain().find('.');
    if (dot != std::string_view::npos) url.public_suffix_start = url.domain_start + dot + 1;
  }
}

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> RecentDomains::registrable_domain(
    std::string_view host) {
  if (host.size() > kLongestKept) return find_registrable_domain(host);
  for (std::size_t i = 0; i < used_; ++i) {
    const Kept& k = kept_[i];
    if (k.size == host.size() && (host.empty() || std::memcmp(k.host, host.data(), host.size()) == 0))
      return k.domain;
  }
  Kept& slot = kept_[next_];
  next_ = (next_ + 1) % kKept;
  if (used_ < kKept) ++used_;
  slot.size = host.size();
  if (!host.empty()) std::memcpy(slot.host, host.data(), host.size());
  slot.domain = find_registrable_domain(host);
  return slot.domain;
}

std::optional<ParsedUrl> parse_url(std::string_view text) {
  ParsedUrl url;
  RecentDomains domains;
  if (!parse_url(text, url, domains)) return std::nullopt;
  return url;
}

bool parse_url(std::string_view text, ParsedUrl& url, RecentDomains& domains, ParseReach reach) {
  url.serialization.clear();
  url.public_suffix_start.reset();
  std::string prepared;  // used only by an address that holds a tab or newline
  text = prepare_address(text, prepared);

  const std::size_t colon = scheme_length(text);
  if (colon == 0) return false;
  url.serialization.reserve(text.size() + 8);
  url.serialization.append(text.substr(0, colon));
  ascii_lower_in_place(url.serialization);
  url.scheme_end = colon;
  const std::string_view scheme = url.scheme();
  const SchemeKind kind = scheme_kind(scheme);
  if (kind.file) return false;
  // Request addresses read "gopher" as special too, as the URL Standard
  // once did.
  const bool special = kind.special || scheme == "gopher";

  std::string_view rest = text.substr(colon + 1);
  if (special) {
    std::size_t slashes = 0;
    while (slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\')) ++slashes;
    rest.remove_prefix(slashes);
  } else if (rest.starts_with("//")) {
    rest.remove_prefix(2);
  } else {
    append_hostless_rest(url, reach == ParseReach::WholeAddress ? rest : std::string_view());
    return true;
  }
  if (!append_authority(url, rest, special)) return false;
  if (reach == ParseReach::WholeAddress) append_after_host(url.serialization, rest, text, kind);
  note_registrable_domain(url, domains);
  return true;
}

}  // namespace tessary::filter_engine
