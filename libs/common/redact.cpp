#include "common/redact.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/text.h"

namespace tessary {
namespace {

bool scheme_qualifies(std::string_view s) {
  if (s.empty() || s.size() > 16) return false;
  for (char c : s)
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

bool looks_like_path(std::string_view t) {
  return t.starts_with('/') || t.starts_with("~/") || t.find(":\\") != std::string_view::npos;
}

std::string path_extension(std::string_view t) {
  std::size_t slash = t.rfind('/');
  std::string_view file = slash == std::string_view::npos ? t : t.substr(slash + 1);
  std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return "none";
  std::string_view ext = file.substr(dot + 1);
  if (ext.size() > 8) return "none";
  for (char c : ext)
    if (!is_ascii_alnum(c)) return "none";
  return std::string(ext);
}

// What may stand between a scheme's ":" and the authority: an address parser
// skips any run of slashes and backslashes there, and drops tabs and line
// breaks anywhere in an address.
constexpr std::string_view kBeforeAuthority = "/\\\t\n\r";
constexpr std::string_view kSlashes = "/\\";
constexpr std::string_view kDroppedInAddress = "\t\n\r";

// Where the authority after the text's first "//" begins (past the whole run
// of slashes), or npos. Backslashes count as slashes and tabs or line breaks
// between them are dropped, as address parsers do.
std::size_t authority_after_double_slash(std::string_view text) {
  for (std::size_t slash = text.find_first_of(kSlashes); slash != std::string_view::npos;
       slash = text.find_first_of(kSlashes, slash + 1)) {
    const std::size_t next = text.find_first_not_of(kDroppedInAddress, slash + 1);
    if (next != std::string_view::npos && kSlashes.find(text[next]) != std::string_view::npos)
      return std::min(text.find_first_not_of(kBeforeAuthority, slash), text.size());
  }
  return std::string_view::npos;
}

// Where an authority may begin in a segment (the text between two of "/",
// "?" and "#"): at its start when the segment before it ended an address's
// scheme (or the text begins here), else after its first ":", past any run
// of slashes; npos when none may begin in it.
std::size_t authority_begin(std::string_view segment, bool authority_next) {
  std::size_t begin = 0;
  if (!authority_next) {
    const std::size_t colon = segment.find(':');
    if (colon == std::string_view::npos) return std::string_view::npos;
    begin = colon + 1;
  }
  return std::min(segment.find_first_not_of(kBeforeAuthority, begin), segment.size());
}

}  // namespace

std::string redact_for_diagnostics(std::string_view text) {
  std::string_view t = trim_unicode_white_space(text);
  if (t.empty()) return {};

  if (std::size_t sep = t.find("://"); sep != std::string_view::npos) {
    std::string_view scheme = t.substr(0, sep);
    if (scheme_qualifies(scheme)) {
      std::string_view rest = t.substr(sep + 3);
      // User information may hold "/", "?" or "#": everything up to the
      // last "@" goes before the host is looked for.
      if (std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
      std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
      std::size_t more = rest.size() - host.size();
      std::string out(scheme);
      out += "://";
      out += host;
      if (more > 0) {
        out += "/[";
        out += std::to_string(more);
        out += " chars]";
      }
      return out;
    }
  }

  if (looks_like_path(t))
    return "[path len=" + std::to_string(t.size()) + " ext=" + path_extension(t) + "]";

  if (t.size() > 64) return "[redacted len=" + std::to_string(t.size()) + "]";
  // Short text may still carry user information in a form without "://"
  // ("user:secret@proxy", "https:alice:secret@proxy", a scheme that does not
  // qualify): nothing up to its last at sign is shown, whatever that part is.
  if (std::size_t at = t.rfind('@'); at != std::string_view::npos)
    return std::string(t.substr(at + 1));
  return std::string(t);
}

std::string without_user_info(std::string_view text) {
  const std::size_t last_at = text.rfind('@');
  if (last_at == std::string_view::npos) return std::string(text);
  // Nothing tells where the user information after a "//" ends: a password
  // may hold "/", "?", "#", blanks, even another "scheme://". So from the
  // authority after the first "//" to the text's last "@" everything goes,
  // whatever addresses or other text lie between.
  std::size_t address = authority_after_double_slash(text);
  if (address > last_at) address = std::string_view::npos;
  std::string out;
  out.reserve(text.size());
  // Before that address (or in text without one), user information ends
  // where an authority does, at the next "/", "?" or "#": each segment loses
  // what lies from where an authority may begin to its last "@". Each
  // segment is scanned a fixed number of times, so the cost stays linear
  // whatever the text holds.
  bool authority_next = true;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = std::min(text.find_first_of("/?#", pos), text.size());
    const std::string_view segment = text.substr(pos, end - pos);
    const std::size_t begin = authority_begin(segment, authority_next);
    if (address <= end) {
      // The segment where the address's authority begins; an authority that
      // may begin earlier in it (text that begins like a host) goes too.
      const std::size_t cut = begin == std::string_view::npos ? address : std::min(pos + begin, address);
      out.append(text.substr(pos, cut - pos));
      out.append(text.substr(last_at + 1));
      return out;
    }
    const std::size_t at = segment.rfind('@');
    if (begin != std::string_view::npos && at != std::string_view::npos && at >= begin) {
      out.append(segment.substr(0, begin));
      out.append(segment.substr(at + 1));
    } else {
      out.append(segment);
    }
    if (const std::size_t last = segment.find_last_not_of(kBeforeAuthority);
        last != std::string_view::npos) {
      authority_next = segment[last] == ':';
    }
    if (end == text.size()) return out;
    if (text[end] != '/') authority_next = false;  // a query or fragment follows
    out.push_back(text[end]);
    pos = end + 1;
  }
}

}  // namespace tessary
