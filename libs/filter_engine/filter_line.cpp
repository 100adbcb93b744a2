// Line classification of filter-list texts in the Standard and Hosts
// formats, and hosts-file hosts as "||host^" network filters.

#include "filter_engine/filter_line.h"

#include "common/text.h"
#include "filter_engine/idna.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

// Both helpers leave the network and cosmetic detail fields empty; only a parser rejection fills
// one of them.
LineError unsupported() { return LineError{LineError::Kind::Unsupported, std::nullopt, std::nullopt}; }
LineError empty_line() { return LineError{LineError::Kind::Empty, std::nullopt, std::nullopt}; }

// True when the character starting at byte `pos` is Unicode White_Space.
bool white_space_at(std::string_view text, std::size_t pos) {
  // A position past the end counts as not white space, so callers may probe one byte beyond a
  // short line.
  if (pos >= text.size()) return false;
  return is_unicode_white_space(decode_utf8(text, pos));
}

// A network-parser failure becomes a LineError of kind Network that carries the parser's own
// error, so callers see both rule kinds reported in one way.
ParsedLine network_rule(std::string_view line, bool debug) {
  auto parsed = NetworkFilter::parse(line, debug);
  if (!parsed.ok()) return LineError{LineError::Kind::Network, parsed.error(), std::nullopt};
  return std::move(parsed).value();
}

ParsedLine parse_standard_line(std::string_view line, bool debug, ParseOptions options) {
  // A one-character line is never taken as a rule.
  if (line.size() == 1) return unsupported();
  if (line.front() == '!') return unsupported();
  // A "#" followed by white space is a comment such as "# note". A "#" followed by anything else
  // falls through, so "##.ad" and "#@#.ad" still reach the cosmetic check.
  if (line.front() == '#' && white_space_at(line, 1)) return unsupported();
  if (line.size() >= 8 && line.starts_with("[Adblock")) return unsupported();
  // Lines anchored with "|" or "@@|" go to the network parser before the cosmetic check, so a "#"
  // pair inside their URL pattern does not make them cosmetic.
  if (line.starts_with("|") || line.starts_with("@@|")) {
    // An excluded rule kind is reported as Unsupported, not as a parse error.
    if (options.rule_types == RuleTypes::CosmeticOnly) return unsupported();
    return network_rule(line, debug);
  }
  if (has_cosmetic_marker(line)) {
    if (options.rule_types == RuleTypes::NetworkOnly) return unsupported();
    auto parsed = CosmeticFilter::parse(line, debug, options.permissions);
    if (!parsed.ok()) return LineError{LineError::Kind::Cosmetic, std::nullopt, parsed.error()};
    return std::move(parsed).value();
  }
  if (options.rule_types == RuleTypes::CosmeticOnly) return unsupported();
  // Any other line holding "$$" is refused before the network parser sees it.
  if (line.find("$$") != std::string_view::npos) return unsupported();
  return network_rule(line, debug);
}

// Splits at runs of Unicode White_Space.
std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  std::size_t word_start = std::string_view::npos;
  while (pos < text.size()) {
    std::size_t next = pos;
    // decode_utf8 advances `next` past one whole character, so multi-byte white space such as
    // U+3000 separates words just as a space does.
    const bool blank = is_unicode_white_space(decode_utf8(text, next));
    if (blank && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, pos - word_start));
      word_start = std::string_view::npos;
    } else if (!blank && word_start == std::string_view::npos) {
      word_start = pos;
    }
    pos = next;
  }
  // The last word has no blank after it to close it, so it runs to the end of the text.
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

ParsedLine parse_hosts_line(std::string_view line, bool debug, ParseOptions options) {
  // `front()` is safe because parse_filter_line already returned Empty for blank lines.
  if (options.rule_types == RuleTypes::CosmeticOnly || line.front() == '!') return unsupported();
  // Everything from the first "#" is a comment. When there is none, find gives npos and substr
  // keeps the whole line. Trimming then drops the blanks that stood before the "#".
  const std::string_view before_comment = trim_list_text(line.substr(0, line.find('#')));
  if (before_comment.empty()) return unsupported();
  const std::vector<std::string_view> words = split_words(before_comment);
  // Only "host" or "address host" is accepted, and the address word is not checked. Three or more
  // words, such as several hosts on one line, are unsupported.
  if (words.empty() || words.size() > 2) return unsupported();
  const std::string_view host = words.back();
  // Only the exact word "localhost" is skipped; other loopback names go on to conversion.
  if (host == "localhost") return unsupported();
  auto parsed = hosts_line_to_filter(host, debug);
  if (!parsed.ok()) return LineError{LineError::Kind::Network, parsed.error(), std::nullopt};
  return std::move(parsed).value();
}

constexpr std::string_view kForbiddenHostChars = "/^*!?$&(){}[]+=~`|@,'\"><:;";

}  // namespace

ParsedLine parse_filter_line(std::string_view line, bool debug, ParseOptions options) {
  // Trimming happens before the empty test, so a line of only white space reports Empty, and every
  // later `front()` has a character to read.
  line = trim_list_text(line);
  if (line.empty()) return empty_line();
  if (options.format == FilterFormat::Hosts) return parse_hosts_line(line, debug, options);
  return parse_standard_line(line, debug, options);
}

Expected<NetworkFilter, NetworkFilterError> hosts_line_to_filter(std::string_view host, bool debug) {
  // The forbidden characters are tested first, byte by byte; white space and dots are checked
  // after that.
  if (host.find_first_of(kForbiddenHostChars) != std::string_view::npos)
    return NetworkFilterError::FilterParse;
  // decode_utf8 moves `pos` forward by one character per call, so the loop ends and multi-byte
  // white space is caught.
  for (std::size_t pos = 0; pos < host.size();) {
    if (is_unicode_white_space(decode_utf8(host, pos))) return NetworkFilterError::FilterParse;
  }
  // A dot is needed after the first byte, and a trailing dot is refused. "example", ".com" and
  // "example." fail; "a.b" passes.
  if (host.find('.', 1) == std::string_view::npos || host.back() == '.')
    return NetworkFilterError::FilterParse;
  std::optional<std::string> ascii = idna_to_ascii(host);
  if (!ascii) return NetworkFilterError::Punycode;

  // The rule text and its hash use the host as written, while `hostname` holds the ASCII form. For
  // a non-ASCII host the two differ.
  std::string rule = "||";
  rule.append(host);
  rule.push_back('^');
  NetworkFilter filter;
  filter.hostname = std::move(*ascii);
  filter.mask = NetworkFilterMask::HostRule;
  filter.id = seahash(rule);
  if (debug) filter.raw_line = std::move(rule);
  return filter;
}

// Trace: "a\r\nb\n" gives "a" and "b", and the loop stops at the end with no empty third piece.
// "a\n\nb" gives "a", "", "b". A final piece with no "\n" keeps any "\r" it has.
std::vector<std::string_view> split_list_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(pos));
      break;
    }
    std::string_view line = text.substr(pos, nl - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    pos = nl + 1;
  }
  return lines;
}

std::string_view trim_list_text(std::string_view text) { return trim_unicode_white_space(text); }

// Only the first "#" is considered. "x##y" has a gap of 1 and "x#@#y" a gap of 2. "foo#bar#" has a
// gap of 4 and also counts, while "a#1234#" has a gap of 5 and does not.
bool has_cosmetic_marker(std::string_view line) {
  const std::size_t first = line.find('#');
  if (first == std::string_view::npos) return false;
  const std::size_t second = line.find('#', first + 1);
  return second != std::string_view::npos && second - first <= 4;
}

}  // namespace tessary::filter_engine
