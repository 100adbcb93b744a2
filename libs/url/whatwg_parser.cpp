// The basic URL parser of the URL Standard, without state override.
//
// The parser writes the serialization as it reads: every component is
// appended to `href_` in serialization order, and the positions that the
// accessors need are noted on the way. Path segments are written as "/" and
// the encoded segment; "." and ".." segments are resolved by cutting the
// text back.

#include <array>
#include <cstdint>
#include <cstring>

#include "common/address_input.h"
#include "common/text.h"
#include "common/url_scheme.h"
#include "url/ascii.h"
#include "url/dot_segment.h"
#include "url/encoding.h"
#include "url/host_append.h"
#include "url/scan.h"
#include "url/url.h"

namespace tessary::url {
namespace {

bool is_scheme_char(char c) {
  return ascii::is_alpha(c) || ascii::is_digit(c) || c == '+' || c == '-' || c == '.';
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && ascii::is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && ascii::is_alpha(s[0]) && s[1] == ':';
}

// "starts with a Windows drive letter" for the rest of the input.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Input as the parser reads it: valid UTF-8, C0 controls and spaces trimmed
// from both ends, tabs and newlines removed.
std::string_view prepare_input(std::string_view input, std::string& storage) {
  // Most input is printable ASCII throughout and needs none of this.
  if (scan::is_printable_ascii(input.data(), input.size())) return input;
  if (!is_valid_utf8(input)) {
    storage = utf8_decode_lossy(input);
    input = storage;
  }
  return without_tabs_and_newlines(trim_c0_controls_and_spaces(input), storage);
}

// Characters that end a run inside the parser's scans: the authority (and
// the host and port in it) ends at "/", "?", "#" and, in special addresses,
// "\".
enum : unsigned char { kEndsAuthority = 1, kEndsSpecialAuthority = 2 };
constexpr std::array<unsigned char, 256> make_scan_table() {
  std::array<unsigned char, 256> t{};
  for (char c : {'/', '?', '#'}) t[static_cast<unsigned char>(c)] = kEndsAuthority | kEndsSpecialAuthority;
  t['\\'] = kEndsSpecialAuthority;
  return t;
}
constexpr std::array<unsigned char, 256> kScan = make_scan_table();

}  // namespace

class Parser {
 public:
  Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}

  Expected<Url, ParseError> run() {
    url_.href_.reserve(in_.size() + 8);
    auto status = parse_scheme_start();
    if (!status.ok()) return unexpected(status.error());
    close_path();
    if (out().size() >= Url::kAbsent) return unexpected(ParseError::Overflow);
    return std::move(url_);
  }

 private:
  using Status = Expected<void, ParseError>;

  std::string& out() { return url_.href_; }
  std::uint32_t pos() const { return static_cast<std::uint32_t>(url_.href_.size()); }
  bool at_end(std::size_t p) const { return p >= in_.size(); }
  bool is(std::size_t p, char c) const { return p < in_.size() && in_[p] == c; }
  // "/" always separates path segments; "\" does so in special addresses.
  bool is_slash(std::size_t p) const {
    return p < in_.size() && (in_[p] == '/' || (url_.special_ && in_[p] == '\\'));
  }
  std::string_view scheme() const { return url_.scheme(); }

  // ----- scheme ------------------------------------------------------------

  Status parse_scheme_start() {
    // Most addresses begin with one of these two, written in lower case.
    if (in_.size() >= 6 && std::memcmp(in_.data(), "https:", 6) == 0) {
      out().append("https:", 6);
      return after_scheme_written(5, SchemeKind{.special = true, .default_port = 443});
    }
    if (in_.size() >= 5 && std::memcmp(in_.data(), "http:", 5) == 0) {
      out().append("http:", 5);
      return after_scheme_written(4, SchemeKind{.special = true, .default_port = 80});
    }
    std::size_t p = 0;
    if (!at_end(p) && ascii::is_alpha(in_[p])) {
      while (!at_end(p) && is_scheme_char(in_[p])) ++p;
      if (is(p, ':')) return after_scheme(p);
    }
    return no_scheme();
  }

  // `colon` is the position of the ":" that ends the scheme.
  Status after_scheme(std::size_t colon) {
    out().append(in_.data(), colon);
    ascii_lower_in_place(out());
    out().push_back(':');
    return after_scheme_written(colon, scheme_kind(std::string_view(out()).substr(0, colon)));
  }

  // The lower-case scheme and its ":" are written; `colon` is the position
  // of that ":" in both the input and the output.
  Status after_scheme_written(std::size_t colon, SchemeKind kind) {
    url_.scheme_end_ = static_cast<std::uint32_t>(colon);
    url_.special_ = kind.special;
    kind_ = kind;
    std::size_t p = colon + 1;
    if (kind.file) return file_state(p);
    if (url_.special_) {
      if (base_ != nullptr && base_->scheme() == scheme()) {
        if (is(p, '/') && is(p + 1, '/')) return special_authority_ignore_slashes(p + 2);
        return relative_state(p);
      }
      if (is(p, '/') && is(p + 1, '/')) p += 2;
      return special_authority_ignore_slashes(p);
    }
    if (is(p, '/')) {
      if (is(p + 1, '/')) return authority_state(p + 2);
      set_null_host();
      url_.path_start_ = pos();
      return path_state(p + 1);
    }
    return opaque_path_state(p);
  }

  Status no_scheme() {
    if (base_ == nullptr || (base_->opaque_path_ && !is(0, '#')))
      return unexpected(ParseError::RelativeUrlWithoutBase);
    if (base_->opaque_path_) {
      write_base_scheme();
      set_null_host();
      url_.opaque_path_ = true;
      url_.path_start_ = pos();
      out() += base_->path();
      copy_base_query();
      return fragment_state(1);
    }
    write_base_scheme();
    if (kind_.file) return file_state(0);
    return relative_state(0);
  }

  void write_base_scheme() {
    out() += base_->scheme();
    url_.scheme_end_ = pos();
    out().push_back(':');
    url_.special_ = base_->special_;
    kind_ = scheme_kind(scheme());
  }

  // ----- relative references -------------------------------------------------

  Status relative_state(std::size_t p) {
    if (is_slash(p)) return relative_slash_state(p + 1);
    copy_base_authority_and_path();
    if (!has_path_at(p)) return after_base_path(p);
    shorten_path();
    return path_state(p);
  }

  Status relative_slash_state(std::size_t p) {
    if (is_slash(p)) {
      if (url_.special_) return special_authority_ignore_slashes(p + 1);
      return authority_state(p + 1);
    }
    copy_base_authority();
    url_.path_start_ = pos();
    return path_state(p);
  }

  // A relative reference that starts with no slash keeps the base's
  // authority and path, the path to be shortened or kept whole.
  void copy_base_authority_and_path() {
    copy_base_authority();
    url_.path_start_ = pos();
    out() += base_->path();
  }

  // Whether the reference goes on at `p` with a path of its own, rather than
  // ending there or going on with its query or fragment.
  bool has_path_at(std::size_t p) const { return !at_end(p) && !is(p, '?') && !is(p, '#'); }

  // The rest of a reference without a path of its own, after the base's
  // path: its query; or else the base's query, then its fragment if any.
  Status after_base_path(std::size_t p) {
    if (is(p, '?')) return query_state(p + 1);
    copy_base_query();
    if (is(p, '#')) return fragment_state(p + 1);
    return {};
  }

  // The schemes are equal, so the base's positions carry over unchanged.
  void copy_base_authority() {
    url_.host_type_ = base_->host_type_;
    url_.port_ = base_->port_;
    if (!base_->has_host()) {
      set_null_host();
      return;
    }
    out().append(base_->href_, base_->scheme_end_ + 1, base_->path_start_ - base_->scheme_end_ - 1);
    url_.username_end_ = base_->username_end_;
    url_.host_start_ = base_->host_start_;
    url_.host_end_ = base_->host_end_;
  }

  void copy_base_query() {
    if (auto q = base_->query()) {
      close_path();
      url_.query_start_ = pos();
      out().push_back('?');
      out() += *q;
    }
  }

  void set_null_host() {
    url_.host_type_ = HostType::None;
    url_.username_end_ = url_.host_start_ = url_.host_end_ = pos();
  }

  // ----- authority -------------------------------------------------------------

  Status special_authority_ignore_slashes(std::size_t p) {
    while (is(p, '/') || is(p, '\\')) ++p;
    return authority_state(p);
  }

  Status authority_state(std::size_t p) {
    out() += "//";
    const std::uint32_t userinfo_start = pos();
    const scan::Authority found = scan::find_authority(in_.data(), p, in_.size(), url_.special_);
    const std::size_t end = found.end;
    const std::size_t last_at = found.last_at;
    std::size_t host_from = p;
    url_.username_end_ = userinfo_start;
    // Everything before the last "@" is user information; earlier "@"
    // signs are encoded with it.
    if (last_at != scan::kNotFound) {
      std::string_view userinfo = in_.substr(p, last_at - p);
      std::size_t colon = userinfo.find(':');
      percent_encode_append(out(), userinfo.substr(0, colon), EncodeSet::Userinfo);
      url_.username_end_ = pos();
      if (colon != std::string_view::npos && colon + 1 < userinfo.size()) {
        out().push_back(':');
        percent_encode_append(out(), userinfo.substr(colon + 1), EncodeSet::Userinfo);
      }
      if (pos() > userinfo_start) out().push_back('@');
      host_from = last_at + 1;
      if (host_from == end) return unexpected(ParseError::EmptyHost);
    }
    // Without brackets the port begins at the first ":" after the "@".
    if (!found.has_bracket) {
      const std::size_t host_end = found.port_colon != scan::kNotFound ? found.port_colon : end;
      return host_and_port_state(host_from, host_end, end);
    }
    return host_state(host_from, end);
  }

  // A ":" inside brackets belongs to an IPv6 address, not to the port.
  Status host_state(std::size_t p, std::size_t end) {
    std::size_t host_end = end;
    bool inside_brackets = false;
    for (std::size_t i = p; i < end; ++i) {
      char c = in_[i];
      if (c == '[') {
        inside_brackets = true;
      } else if (c == ']') {
        inside_brackets = false;
      } else if (c == ':' && !inside_brackets) {
        host_end = i;
        break;
      }
    }
    return host_and_port_state(p, host_end, end);
  }

  // The host from `p` to `host_end`, then the port up to `end` when
  // `host_end` is a ":". Kept inline: nearly every address comes here from
  // the authority state, and as a call it costs about 1% of a whole parse.
  [[gnu::always_inline]] Status host_and_port_state(std::size_t p, std::size_t host_end,
                                                    std::size_t end) {
    std::string_view buffer = in_.substr(p, host_end - p);
    if (buffer.empty() && (host_end != end || url_.special_))
      return unexpected(ParseError::EmptyHost);
    url_.host_start_ = pos();
    auto type = append_host(out(), buffer, url_.special_ ? HostForm::Domain : HostForm::Opaque,
                            in_.size() - p);
    if (!type.ok()) return unexpected(type.error());
    url_.host_type_ = *type;
    url_.host_end_ = pos();
    if (host_end != end) {
      auto status = port_state(host_end + 1, end);
      if (!status.ok()) return status;
    }
    return path_start_state(end);
  }

  Status port_state(std::size_t p, std::size_t end) {
    if (p == end) return {};
    std::uint32_t value = 0;
    for (std::size_t i = p; i < end; ++i) {
      if (!ascii::is_digit(in_[i])) return unexpected(ParseError::InvalidPort);
      value = value * 10 + static_cast<std::uint32_t>(in_[i] - '0');
      if (value > 65535) value = 65536;  // out of range, whatever follows
    }
    if (value > 65535) return unexpected(ParseError::InvalidPort);
    auto port = static_cast<std::uint16_t>(value);
    if (kind_.default_port != 0 && kind_.default_port == port) return {};
    url_.port_ = port;
    out().push_back(':');
    out() += std::to_string(port);
    return {};
  }

  // ----- file addresses --------------------------------------------------------

  Status file_state(std::size_t p) {
    url_.special_ = true;
    is_file_ = true;
    if (is(p, '/') || is(p, '\\')) return file_slash_state(p + 1);
    const bool base_is_file = base_ != nullptr && base_->scheme() == "file";
    if (!base_is_file) {
      write_empty_host();
      url_.path_start_ = pos();
      return path_state(p);
    }
    copy_base_authority_and_path();
    if (!has_path_at(p)) return after_base_path(p);
    if (!starts_with_windows_drive_letter(in_.substr(p)))
      shorten_path();
    else
      out().resize(url_.path_start_);
    return path_state(p);
  }

  Status file_slash_state(std::size_t p) {
    if (is(p, '/') || is(p, '\\')) return file_host_state(p + 1);
    if (base_ != nullptr && base_->scheme() == "file") {
      copy_base_authority();
      url_.path_start_ = pos();
      if (!starts_with_windows_drive_letter(in_.substr(p))) {
        std::string_view base_path = base_->path();
        // The base's first segment, when it is a normalized drive letter.
        if (base_path.size() >= 3 && (base_path.size() == 3 || base_path[3] == '/') &&
            is_normalized_windows_drive_letter(base_path.substr(1, 2)))
          out() += base_path.substr(0, 3);
      }
      return path_state(p);
    }
    write_empty_host();
    url_.path_start_ = pos();
    return path_state(p);
  }

  Status file_host_state(std::size_t p) {
    std::size_t end = p;
    while (!at_end(end) && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' &&
           in_[end] != '#')
      ++end;
    std::string_view buffer = in_.substr(p, end - p);
    if (is_windows_drive_letter(buffer)) {
      // A drive letter where the host would be starts the path instead.
      write_empty_host();
      url_.path_start_ = pos();
      return path_state(p);
    }
    if (buffer.empty()) {
      write_empty_host();
      return path_start_state(end);
    }
    out() += "//";
    url_.username_end_ = url_.host_start_ = pos();
    auto type = append_host(out(), buffer, HostForm::Domain);
    if (!type.ok()) return unexpected(type.error());
    url_.host_type_ = *type;
    if (std::string_view(out()).substr(url_.host_start_) == "localhost") {
      out().resize(url_.host_start_);
      url_.host_type_ = HostType::Empty;
    }
    url_.host_end_ = pos();
    return path_start_state(end);
  }

  void write_empty_host() {
    out() += "//";
    url_.username_end_ = url_.host_start_ = url_.host_end_ = pos();
    url_.host_type_ = HostType::Empty;
  }

  // ----- path ------------------------------------------------------------------

  Status path_start_state(std::size_t p) {
    url_.path_start_ = pos();
    if (url_.special_) {
      if (is_slash(p)) ++p;
      return path_state(p);
    }
    if (is(p, '?')) return query_state(p + 1);
    if (is(p, '#')) return fragment_state(p + 1);
    if (!at_end(p)) {
      if (is(p, '/')) ++p;
      return path_state(p);
    }
    return {};
  }

  // Reads segments from `p` (the first character of a segment) to the end
  // of the path.
  Status path_state(std::size_t p) {
    if (!is_file_) {
      // A path that needs no encoding and has no dot segments is copied in
      // one piece.
      const std::size_t end = scan::find_plain_path_end(in_.data(), p, in_.size());
      if (end != scan::kNotFound) {
        out().push_back('/');
        out().append(in_.data() + p, end - p);
        if (is(end, '?')) return query_state(end + 1);
        if (is(end, '#')) return fragment_state(end + 1);
        return {};
      }
    }
    const EncodeSet set = EncodeSet::Path;
    while (true) {
      const std::uint32_t segment_start = pos();
      out().push_back('/');
      const unsigned char ends = url_.special_ ? kEndsSpecialAuthority : kEndsAuthority;
      std::size_t end = p;
      while (end < in_.size() && !(kScan[static_cast<unsigned char>(in_[end])] & ends)) ++end;
      percent_encode_append(out(), in_.substr(p, end - p), set);
      std::string_view segment = std::string_view(out()).substr(segment_start + 1);
      const bool last = !is_slash(end);
      const bool maybe_dots = !segment.empty() && segment.size() <= 6 && (segment[0] == '.' || segment[0] == '%');
      if (maybe_dots && is_double_dot_segment(segment)) {
        out().resize(segment_start);
        shorten_path();
        if (last) out().push_back('/');
      } else if (maybe_dots && is_single_dot_segment(segment)) {
        out().resize(last ? segment_start + 1 : segment_start);
      } else if (is_file_ && segment_start == url_.path_start_ &&
                 is_windows_drive_letter(segment)) {
        out()[segment_start + 2] = ':';
      }
      if (last) {
        if (is(end, '?')) return query_state(end + 1);
        if (is(end, '#')) return fragment_state(end + 1);
        return {};
      }
      p = end + 1;
    }
  }

  // Removes the last segment, except a lone drive letter of a file path.
  void shorten_path() {
    std::string_view path = std::string_view(out()).substr(url_.path_start_);
    if (path.empty()) return;
    std::size_t last = path.rfind('/');
    if (is_file_ && last == 0 && is_normalized_windows_drive_letter(path.substr(1)))
      return;
    out().resize(url_.path_start_ + last);
  }

  // A path of a host-less address that begins with an empty segment gets
  // "/." in front, so that the serialization does not read as a host.
  void close_path() {
    if (path_closed_) return;
    path_closed_ = true;
    if (url_.opaque_path_ || url_.host_type_ != HostType::None) return;
    std::string_view path = std::string_view(out()).substr(url_.path_start_);
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
      out().insert(url_.path_start_, "/.");
      url_.path_start_ += 2;
    }
  }

  Status opaque_path_state(std::size_t p) {
    set_null_host();
    url_.opaque_path_ = true;
    url_.path_start_ = pos();
    std::size_t end = p;
    while (!at_end(end) && in_[end] != '?' && in_[end] != '#') ++end;
    for (std::size_t i = p; i < end; ++i) {
      char c = in_[i];
      if (c == ' ' && i + 1 == end && end < in_.size()) {
        // A blank right before "?" or "#" is encoded so that it survives a
        // round trip.
        out() += "%20";
      } else {
        percent_encode_append(out(), std::string_view(&in_[i], 1), EncodeSet::C0Control);
      }
    }
    if (is(end, '?')) return query_state(end + 1);
    if (is(end, '#')) return fragment_state(end + 1);
    return {};
  }

  // ----- query and fragment ----------------------------------------------------

  Status query_state(std::size_t p) {
    close_path();
    url_.query_start_ = pos();
    out().push_back('?');
    std::size_t hash = in_.find('#', p);
    std::size_t end = hash == std::string_view::npos ? in_.size() : hash;
    percent_encode_append(out(), in_.substr(p, end - p),
                          url_.special_ ? EncodeSet::SpecialQuery : EncodeSet::Query);
    if (hash != std::string_view::npos) return fragment_state(hash + 1);
    return {};
  }

  Status fragment_state(std::size_t p) {
    close_path();
    url_.fragment_start_ = pos();
    out().push_back('#');
    percent_encode_append(out(), in_.substr(std::min(p, in_.size())), EncodeSet::Fragment);
    return {};
  }

  std::string_view in_;
  const Url* base_;
  Url url_;
  SchemeKind kind_;
  bool path_closed_ = false;
  bool is_file_ = false;
};

Expected<Url, ParseError> Url::parse(std::string_view input, const Url* base) {
  if (input.size() >= Url::kAbsent) return unexpected(ParseError::Overflow);
  std::string storage;
  std::string_view prepared = prepare_input(input, storage);
  return Parser(prepared, base).run();
}

}  // namespace tessary::url
