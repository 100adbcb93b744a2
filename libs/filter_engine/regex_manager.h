// The regular-expression side of network filters: the translation of a
// filter pattern into a regular expression (RE2, linear-time matching) and
// the cache of compiled expressions, which are compiled on first use and
// released again after a while without use.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace re2 {
class RE2;
}  // namespace re2

namespace tessary::filter_engine {

struct PatternForm;

// A filter pattern made only of text, "*" (any run of characters) and "^"
// (one separator character, or the end after the last one), matched
// without a regular expression as the translated expression would match:
// pieces between the stars are found left to right, each at its first
// place. Only for text of ASCII characters without line feeds, where the
// two agree character for character.
class PlainPattern {
 public:
  // Nothing when the pattern needs the regular-expression engine (a
  // backslash, or two "^" in a row).
  static std::optional<PlainPattern> of(std::string_view pattern, const PatternForm& form);
  // Whether `text` can be matched here rather than by the expression.
  static bool is_plain_text(std::string_view text);

  bool matches(std::string_view text) const;

 private:
  std::string pattern_;
  bool left_anchor_ = false;
  bool right_anchor_ = false;
};

// The compiled form of a filter pattern.
class CompiledRegex {
 public:
  // Plain: patterns of text, "*" and "^" only, matched without the
  // expression engine (which is compiled for text of other characters).
  // Members: expressions compiled one by one, any matching; the form of a
  // set too large to compile as one.
  enum class Kind : std::uint8_t { MatchAll, Failed, One, Set, Plain, Members };

  static CompiledRegex match_all();
  static CompiledRegex failed();
  CompiledRegex(CompiledRegex&&) noexcept;
  CompiledRegex& operator=(CompiledRegex&&) noexcept;
  ~CompiledRegex();

  Kind kind() const { return kind_; }
  bool matches(std::string_view text) const;

  // Builds one expression or a set (any member matching). An expression
  // that does not build on its own (a lookaround, a back-reference, an
  // unbalanced parenthesis, a program over the size limit) never matches;
  // every other member of a set matches exactly as it would alone. With
  // nothing left, the form is the failed one. With `ignore_case`, ASCII and
  // Unicode letters match without regard to case.
  static CompiledRegex build(std::span<const std::string> expressions, bool ignore_case = false);
  // The plain form of the patterns, with the expressions kept for text the
  // plain matcher does not take.
  static CompiledRegex plain(std::vector<PlainPattern> patterns, std::vector<std::string> expressions);

 private:
  struct SetHolder;
  CompiledRegex() = default;
  // Each expression compiled on its own; those that do not build are left out.
  static CompiledRegex members(std::span<const std::string> expressions, bool ignore_case);

  Kind kind_ = Kind::Failed;
  bool ignore_case_ = false;
  std::unique_ptr<re2::RE2> one_;
  std::unique_ptr<SetHolder> set_;
  std::vector<std::unique_ptr<re2::RE2>> members_;
  std::vector<PlainPattern> plain_;
  // The expressions of a plain form (for text the plain matcher does not
  // take) or of a set (for text its automaton runs out of memory on).
  std::vector<std::string> expressions_;
  mutable std::unique_ptr<CompiledRegex> expression_form_;  // built on first need
};

// How a filter's pattern strings become expressions, read from its mask.
struct PatternForm {
  bool left_anchor = false;     // "^" in front: the text starts with the pattern
  bool right_anchor = false;    // "$" behind: the text ends with it
  bool complete_regex = false;  // a "/.../" pattern: the text between the slashes is the expression
  bool match_case = false;      // letter case counts ("match-case")

  static PatternForm of_mask(std::uint32_t mask);
};

// The expression for one plain filter pattern string: the characters
// | . $ + ? { } ( ) [ ] escaped, "*" as ".*", "^" as a separator class
// (or the end), then anchored as `form` asks.
std::string translate_filter_pattern(std::string_view pattern, PatternForm form);

// Compiles a filter pattern (its strings) in the given form. An empty
// pattern, or any empty string, matches everything. A "/.../" pattern is
// kept as written (lower-casing it would turn "\W" into "\w"), so without
// `match_case` it is compiled to ignore letter case instead.
CompiledRegex compile_filter_regex(std::span<const std::string_view> pattern, PatternForm form);

class RegexManager {
 public:
  using Clock = std::chrono::steady_clock;

  struct Entry {
    std::optional<CompiledRegex> compiled;  // absent after a cleanup
    Clock::time_point last_used;
    std::uint64_t use_count = 0;
  };

  // `now`, then `last_cleanup`, from the monotonic clock.
  RegexManager();
  RegexManager(Clock::time_point now, Clock::time_point last_cleanup);

  // Reads the clock; at most once per cleanup interval, releases the
  // compiled forms of entries unused for the discard time.
  void update_time();
  // As update_time with the given time (for tests).
  void update_time_to(Clock::time_point now);

  // Whether the filter's pattern matches `text` from `start`: true for a
  // mask without IsRegex and IsCompleteRegex; otherwise by the cached
  // compiled form under `key` (compiled on first use or after a release).
  bool matches(std::uint32_t mask, std::span<const std::string_view> pattern, std::uint64_t key,
               std::string_view text, std::size_t start) {
    return matches_lazily(mask, key, text, start, [&] {
      return std::vector<std::string_view>(pattern.begin(), pattern.end());
    });
  }

  // The same, with the pattern strings asked of `pattern_strings` (returning
  // a vector of views) only when the expression must be compiled, so that a
  // cached filter costs no copy of its strings.
  template <class PatternStrings>
  bool matches_lazily(std::uint32_t mask, std::uint64_t key, std::string_view text, std::size_t start,
                      PatternStrings&& pattern_strings) {
    if (!is_regex_mask(mask)) return true;
    Entry& entry = use_entry(key);
    if (!entry.compiled) compile_into(entry, mask, pattern_strings());
    return entry.compiled->matches(start <= text.size() ? text.substr(start) : std::string_view());
  }

  std::uint64_t compile_count() const { return compile_count_; }
  const Entry* find(std::uint64_t key) const;
  std::size_t size() const { return cache_.size(); }

  Clock::duration cleanup_interval = std::chrono::seconds(30);
  Clock::duration discard_unused_time = std::chrono::seconds(180);

 private:
  static bool is_regex_mask(std::uint32_t mask);
  // The entry under `key` (made on first use), its use recorded.
  Entry& use_entry(std::uint64_t key);
  void compile_into(Entry& entry, std::uint32_t mask, std::span<const std::string_view> pattern);

  struct KeyHash {
    std::size_t operator()(std::uint64_t key) const;
  };
  std::unordered_map<std::uint64_t, Entry, KeyHash> cache_;
  std::uint64_t compile_count_ = 0;
  Clock::time_point now_;
  Clock::time_point last_cleanup_;
};

}  // namespace tessary::filter_engine
