/*
 * Turns a filter-list text into the rule lines the engine will compile. The text is walked line by
 * line: each line is trimmed, comments and headers are counted, the rest become candidates that
 * are checked against the size and count limits, then deduplicated in SeenLines and sorted into
 * accepted or unsupported. The first limit a line breaks stops the walk and becomes the error.
 * compile_user_rules joins a user's rules into one text and sends it through the same path.
 */
#include "blocking/parse_filter_list.h"

#include <string>
#include <functional>
#include <vector>

#include "common/text.h"
#include "filter_engine/filter_line.h"

namespace tessary::blocking {
namespace {

CoreError rejected(std::string_view message) {
  return core_error_new(ErrorCode::FilterListRejected, message);
}

// The lines of a text: split at "\n" (one "\r" before it removed); the
// piece after the last "\n" counts only when not empty.
template <class OnLine>
void for_each_line(std::string_view text, OnLine&& on_line) {
  // Given "a\r\nb\n", the callback sees "a" and then "b". The empty piece after the final "\n"
  // ends the loop without a call.
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Only a "\r" directly before "\n" is removed; a final piece without "\n" keeps its "\r" here.
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    // Returning false from the callback stops the walk; parse_filter_list does this when a limit
    // is broken.
    if (!on_line(line)) return;
    pos = end + 1;
  }
}

// Used only after the first byte was seen to be '#', so byte 1 starts the next character, which
// may be a multi-byte UTF-8 character.
bool second_char_is_white_space(std::string_view line) {
  std::size_t pos = 1;
  if (pos >= line.size()) return false;
  return is_unicode_white_space(decode_utf8(line, pos));
}

bool is_comment(std::string_view line) {
  // Any one-character line is a comment, whatever the character, so "!" and "a" are both skipped.
  if (line.size() == 1) return true;
  if (line.front() == '!') return true;
  // "# note" is a comment, but "##div" is not, so it goes on to the cosmetic check as a candidate.
  if (line.front() == '#' && second_char_is_white_space(line)) return true;
  return line.size() >= 8 && line.starts_with("[Adblock");
}

// The candidate lines seen so far, borrowed from the text: an open-addressing
// table of slices, sized from the text so that it rarely grows.
class SeenLines {
 public:
  // The slot count must stay a power of two because find masks the hash with it. A 10 MiB text
  // needs 10485760 / 16 = 655360 slots, which rounds up to 1048576.
  explicit SeenLines(std::size_t text_size) {
    std::size_t slots = 1024;
    while (slots < text_size / 16) slots *= 2;
    slots_.resize(slots);
  }

  // False when the line was seen before.
  bool insert(std::string_view line) {
    // Grows before the load passes three quarters: with 1024 slots, the insert that finds 768
    // slots used has 769 * 4 = 3076 > 3072 and doubles the table. Because the table never fills,
    // the probe in find always ends.
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    const std::size_t hash = std::hash<std::string_view>{}(line);
    // find returns the slot that already holds this line, or else the first empty slot on its
    // probe path.
    Slot& slot = slots_[find(line, hash)];
    if (slot.used) return false;
    // Stores only a view into the caller's text, so the text must outlive the table, as the local
    // text in parse_filter_list does.
    slot = Slot{hash, line, true};
    ++used_;
    return true;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    std::string_view line;
    bool used = false;
  };

  // Linear probing. The cheap hash comparison comes before the string comparison.
  std::size_t find(std::string_view line, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].used && !(slots_[i].hash == hash && slots_[i].line == line)) i = (i + 1) & mask;
    return i;
  }

  void grow() {
    // Entries are moved with their stored hashes, so nothing is hashed again. Old entries are all
    // distinct, so none can land on another.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old)
      if (s.used) slots_[find(s.line, s.hash)] = s;
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace

// The whole-text limit is checked before any line is read, and its error reports both the limit
// and the actual size.
Result<ParsedFilterList> parse_filter_list(std::string_view text) {
  if (text.size() > kMaxListBytes) {
    CoreError error = rejected("The filter list is too large to load.");
    error = with_diagnostic(std::move(error), "limit_bytes", std::to_string(kMaxListBytes));
    return with_diagnostic(std::move(error), "actual_bytes", std::to_string(text.size()));
  }
  ParsedFilterList parsed;
  SeenLines seen(text.size());
  std::uint64_t candidates = 0;
  std::optional<CoreError> failure;
  for_each_line(text, [&](std::string_view raw_line) {
    // Trimming comes first, so indentation changes neither the comment test, the length limit nor
    // duplicate detection.
    const std::string_view line = trim_unicode_white_space(raw_line);
    if (line.empty()) return true;
    if (is_comment(line)) {
      ++parsed.comments;
      return true;
    }
    bool supported;
    // Lines anchored with "|" skip the cosmetic check entirely.
    if (line.starts_with('|') || line.starts_with("@@|")) {
      supported = true;
    } else if (line.front() == '[' && line.back() == ']') {
      ++parsed.comments;
      return true;
    } else {
      // A line with a cosmetic marker or an HTML-filter "$$" is not dropped yet: it still counts
      // as a candidate and a duplicate before it is counted as unsupported.
      supported = !filter_engine::has_cosmetic_marker(line) &&
                  line.find("$$") == std::string_view::npos;
    }
    // Measured after trimming and only on candidates, so an oversized comment never fails the
    // list. rule_index is zero-based: it counts the candidates before this one.
    if (line.size() > kMaxRuleBytes) {
      CoreError error = rejected("The filter list contains an oversized rule.");
      error = with_diagnostic(std::move(error), "limit_bytes", std::to_string(kMaxRuleBytes));
      error = with_diagnostic(std::move(error), "actual_bytes", std::to_string(line.size()));
      failure = with_diagnostic(std::move(error), "rule_index", std::to_string(candidates));
      return false;
    }
    // Duplicates and unsupported lines count toward the limit too, so the 600,001st candidate
    // fails even if few rules would have been kept.
    if (++candidates > kMaxRules) {
      failure = with_diagnostic(rejected("The filter list contains too many rules."), "limit_rules",
                                std::to_string(kMaxRules));
      return false;
    }
    // Only the first occurrence is sorted into rules or unsupported; every later equal line counts
    // only as a duplicate.
    if (!seen.insert(line)) {
      ++parsed.duplicates;
    } else if (supported) {
      parsed.rules.emplace_back(line);
    } else {
      ++parsed.unsupported;
    }
    return true;
  });
  // The lambda can only stop the walk, so the error it saved is returned here once the walk is
  // over.
  if (failure) return std::move(*failure);
  return parsed;
}

Result<std::vector<std::string>> compile_user_rules(const std::vector<std::string>& rules,
                                                    UserRules rule_kind) {
  const bool is_allow = rule_kind == UserRules::Allow;
  const std::string_view kind = is_allow ? "allow rule" : "custom rule";
  // The count check includes blank entries, which are dropped only later.
  if (rules.size() > kMaxRules) {
    return with_diagnostic(
        core_error_new(ErrorCode::FilterListRejected, "There are too many " + std::string(kind) +
                                                          "s to load."),
        "limit_rules", std::to_string(kMaxRules));
  }
  std::string text;
  for (const std::string& entry : rules) {
    const std::string_view rule = trim_unicode_white_space(entry);
    if (rule.empty()) continue;
    // This checks the rule before any "@@" is added, so an allow rule of 8,191 or 8,192 bytes
    // passes here and is then refused by parse_filter_list as an oversized rule.
    if (rule.size() > kMaxRuleBytes) {
      CoreError error = core_error_new(ErrorCode::FilterListRejected,
                                       "A " + std::string(kind) + " is too long to compile.");
      error = with_diagnostic(std::move(error), "limit_bytes", std::to_string(kMaxRuleBytes));
      return with_diagnostic(std::move(error), "actual_bytes", std::to_string(rule.size()));
    }
    if (is_allow && !(rule.size() >= 2 && rule.starts_with("@@"))) text += "@@";
    text += rule;
    text += '\n';
  }
  // Parsing the joined text applies the list rules to user rules as well: duplicates, comment-like
  // entries such as "! x" and cosmetic rules are dropped, and their counts are discarded. Any
  // error comes from the list checks.
  TRY_ASSIGN(ParsedFilterList parsed, parse_filter_list(text));
  return std::move(parsed.rules);
}

}  // namespace tessary::blocking
