#include "filter_engine/regex_manager.h"

#include <re2/re2.h>
#include <re2/set.h>

#include "filter_engine/network_filter.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

RE2::Options expression_options(bool ignore_case) {
  RE2::Options options;  // UTF-8, case-sensitive unless asked, default memory limit
  options.set_log_errors(false);
  options.set_case_sensitive(!ignore_case);
  return options;
}

// The fixed expressions of the pattern translation, compiled once.
struct Translation {
  RE2 special{R"(([\|\.\$\+\?\{\}\(\)\[\]]))"};
  RE2 star{R"(\*)"};
  RE2 caret_before_char{R"(\^(.))"};
  RE2 caret_at_end{R"(\^$)"};
};

const Translation& translation() {
  static const Translation t;
  return t;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t found = text.find(from, pos);
    if (found == std::string_view::npos) break;
    out.append(text.substr(pos, found - pos));
    out.append(to);
    pos = found + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace

// A single expression compiles its program within two thirds of its memory
// limit (the rest is for matching); a set is given that much for its
// program too.
RE2::Options set_options(bool ignore_case) {
  RE2::Options options = expression_options(ignore_case);
  options.set_max_mem(options.max_mem() / 3 * 2);
  return options;
}

struct CompiledRegex::SetHolder {
  explicit SetHolder(bool ignore_case) : set(set_options(ignore_case), RE2::UNANCHORED) {}
  RE2::Set set;
};

CompiledRegex::CompiledRegex(CompiledRegex&&) noexcept = default;
CompiledRegex& CompiledRegex::operator=(CompiledRegex&&) noexcept = default;
CompiledRegex::~CompiledRegex() = default;

CompiledRegex CompiledRegex::match_all() {
  CompiledRegex r;
  r.kind_ = Kind::MatchAll;
  return r;
}

CompiledRegex CompiledRegex::failed() {
  CompiledRegex r;
  r.kind_ = Kind::Failed;
  return r;
}

CompiledRegex CompiledRegex::build(std::span<const std::string> expressions, bool ignore_case) {
  if (expressions.size() == 1) {
    auto one = std::make_unique<RE2>(expressions.front(), expression_options(ignore_case));
    if (!one->ok()) return failed();
    CompiledRegex r;
    r.kind_ = Kind::One;
    r.one_ = std::move(one);
    return r;
  }
  // A set is compiled as one program, and a member it cannot take would
  // fail it whole. Members that do not parse are left out as they are
  // added. The set's program gets the budget one expression alone gets, so
  // a set that compiles holds no member too large to build alone; one that
  // does not is matched member by member, each built alone.
  auto holder = std::make_unique<SetHolder>(ignore_case);
  std::vector<std::string> parsed;
  for (const std::string& e : expressions) {
    if (holder->set.Add(e, nullptr) >= 0) parsed.push_back(e);
  }
  if (parsed.size() <= 1) return parsed.empty() ? failed() : build(parsed, ignore_case);
  if (!holder->set.Compile()) return members(parsed, ignore_case);
  CompiledRegex r;
  r.kind_ = Kind::Set;
  r.ignore_case_ = ignore_case;
  r.set_ = std::move(holder);
  r.expressions_ = std::move(parsed);
  return r;
}

CompiledRegex CompiledRegex::members(std::span<const std::string> expressions, bool ignore_case) {
  CompiledRegex r;
  r.kind_ = Kind::Members;
  for (const std::string& e : expressions) {
    auto member = std::make_unique<RE2>(e, expression_options(ignore_case));
    if (member->ok()) r.members_.push_back(std::move(member));
  }
  if (r.members_.empty()) return failed();
  return r;
}

CompiledRegex CompiledRegex::plain(std::vector<PlainPattern> patterns,
                                   std::vector<std::string> expressions) {
  CompiledRegex r;
  r.kind_ = Kind::Plain;
  r.plain_ = std::move(patterns);
  r.expressions_ = std::move(expressions);
  return r;
}

bool CompiledRegex::matches(std::string_view text) const {
  switch (kind_) {
    case Kind::Plain:
      if (PlainPattern::is_plain_text(text)) {
        for (const PlainPattern& p : plain_)
          if (p.matches(text)) return true;
        return false;
      }
      if (!expression_form_) expression_form_ = std::make_unique<CompiledRegex>(build(expressions_));
      return expression_form_->matches(text);
    case Kind::MatchAll:
      return true;
    case Kind::Failed:
      return false;
    case Kind::One:
      return RE2::PartialMatch(text, *one_);
    case Kind::Set: {
      RE2::Set::ErrorInfo error{};
      if (set_->set.Match(text, nullptr, &error)) return true;
      if (error.kind != RE2::Set::kOutOfMemory) return false;
      // The set's automaton ran out of memory on this text, where each
      // member alone would fall back to a slower one: ask them one by one.
      if (!expression_form_)
        expression_form_ = std::make_unique<CompiledRegex>(members(expressions_, ignore_case_));
      return expression_form_->matches(text);
    }
    case Kind::Members:
      for (const auto& member : members_)
        if (RE2::PartialMatch(text, *member)) return true;
      return false;
  }
  return false;
}

PatternForm PatternForm::of_mask(std::uint32_t mask) {
  return {(mask & NetworkFilterMask::IsLeftAnchor) != 0, (mask & NetworkFilterMask::IsRightAnchor) != 0,
          (mask & NetworkFilterMask::IsCompleteRegex) != 0, (mask & NetworkFilterMask::MatchCase) != 0};
}

namespace {

// The characters "^" stands for: anything but a letter, a digit, "_", ".",
// "%" and "-".
bool is_separator(char c) {
  const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.' || c == '%' || c == '-';
  return !word;
}

// Matches a piece without "*" at `pos`: its end, or npos. A "^" that ends
// the whole pattern (`caret_may_end`) also matches the end of the text.
std::size_t match_piece_at(std::string_view piece, std::string_view text, std::size_t pos,
                           bool caret_may_end) {
  for (std::size_t k = 0; k < piece.size(); ++k) {
    if (piece[k] == '^') {
      if (pos < text.size() && is_separator(text[pos])) {
        ++pos;
        continue;
      }
      if (caret_may_end && k + 1 == piece.size() && pos == text.size()) return pos;
      return std::string_view::npos;
    }
    if (pos >= text.size() || text[pos] != piece[k]) return std::string_view::npos;
    ++pos;
  }
  return pos;
}

}  // namespace

std::optional<PlainPattern> PlainPattern::of(std::string_view pattern, const PatternForm& form) {
  if (form.complete_regex) return std::nullopt;
  if (pattern.find('\\') != std::string_view::npos || pattern.find("^^") != std::string_view::npos)
    return std::nullopt;
  PlainPattern plain;
  plain.pattern_ = std::string(pattern);
  plain.left_anchor_ = form.left_anchor;
  plain.right_anchor_ = form.right_anchor;
  return plain;
}

bool PlainPattern::is_plain_text(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\n') return false;
  return true;
}

bool PlainPattern::matches(std::string_view text) const {
  const std::string_view pattern = pattern_;
  const bool ends_with_caret = pattern.ends_with('^');
  std::size_t pos = 0;
  std::size_t piece_start = 0;
  for (bool first = true;; first = false) {
    const std::size_t star = pattern.find('*', piece_start);
    const bool last = star == std::string_view::npos;
    const std::string_view piece =
        pattern.substr(piece_start, last ? std::string_view::npos : star - piece_start);
    const bool caret_may_end = last && ends_with_caret;
    if (first && left_anchor_) {
      pos = match_piece_at(piece, text, 0, caret_may_end);
      if (pos == std::string_view::npos) return false;
      if (last) return !right_anchor_ || pos == text.size();
    } else if (last && right_anchor_) {
      // The piece must end where the text ends: it takes its length, or
      // one less when its final "^" matches the end.
      for (std::size_t taken : {piece.size(), piece.size() - (caret_may_end ? 1 : 0)}) {
        if (taken > text.size() || text.size() - taken < pos) continue;
        if (match_piece_at(piece, text, text.size() - taken, caret_may_end) == text.size()) return true;
      }
      return false;
    } else if (piece.find('^') == std::string_view::npos) {
      const std::size_t at = text.find(piece, pos);
      if (at == std::string_view::npos) return false;
      pos = at + piece.size();
    } else {
      // Candidate places start with the piece's first character, unless
      // that is a "^".
      std::size_t end = std::string_view::npos;
      for (std::size_t at = pos; at <= text.size() && end == std::string_view::npos; ++at) {
        if (piece.front() != '^') {
          at = text.find(piece.front(), at);
          if (at == std::string_view::npos) break;
        }
        end = match_piece_at(piece, text, at, caret_may_end);
      }
      if (end == std::string_view::npos) return false;
      pos = end;
    }
    if (last) return true;
    piece_start = star + 1;
  }
}

std::string translate_filter_pattern(std::string_view pattern, PatternForm form) {
  const Translation& t = translation();
  std::string s(pattern);
  RE2::GlobalReplace(&s, t.special, R"(\\\1)");
  RE2::GlobalReplace(&s, t.star, ".*");
  RE2::GlobalReplace(&s, t.caret_before_char, R"((?:[^\\w\\d\\._%-])\1)");
  RE2::GlobalReplace(&s, t.caret_at_end, R"((?:[^\\w\\d\\._%-]|$))");
  std::string anchored = form.left_anchor ? "^" : "";
  anchored += s;
  if (form.right_anchor) anchored.push_back('$');
  return anchored;
}

CompiledRegex compile_filter_regex(std::span<const std::string_view> pattern, PatternForm form) {
  if (pattern.empty()) return CompiledRegex::match_all();
  for (std::string_view s : pattern)
    if (s.empty()) return CompiledRegex::match_all();
  std::vector<PlainPattern> plain;
  for (std::string_view s : pattern) {
    std::optional<PlainPattern> p = PlainPattern::of(s, form);
    if (!p) break;
    plain.push_back(std::move(*p));
  }
  std::vector<std::string> expressions;
  expressions.reserve(pattern.size());
  for (std::string_view s : pattern) {
    if (form.complete_regex) {
      // Between the "/" delimiters, with "\/" and "\:" unescaped.
      const std::string_view inner = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string_view();
      expressions.push_back(replace_all(replace_all(inner, "\\/", "/"), "\\:", ":"));
    } else {
      expressions.push_back(translate_filter_pattern(s, form));
    }
  }
  if (plain.size() == pattern.size()) return CompiledRegex::plain(std::move(plain), std::move(expressions));
  // Plain patterns are lower-cased by the parser and compared with the
  // lower-cased address, so only "/.../" patterns need the option.
  return CompiledRegex::build(expressions, form.complete_regex && !form.match_case);
}

std::size_t RegexManager::KeyHash::operator()(std::uint64_t key) const {
  return static_cast<std::size_t>(seahash_u64(key));
}

RegexManager::RegexManager() : now_(Clock::now()), last_cleanup_(Clock::now()) {}

RegexManager::RegexManager(Clock::time_point now, Clock::time_point last_cleanup)
    : now_(now), last_cleanup_(last_cleanup) {}

void RegexManager::update_time() { update_time_to(Clock::now()); }

void RegexManager::update_time_to(Clock::time_point now) {
  now_ = now;
  if (cleanup_interval == Clock::duration::zero()) return;
  if (now_ < last_cleanup_ || now_ - last_cleanup_ < cleanup_interval) return;
  last_cleanup_ = now_;
  for (auto& [key, entry] : cache_) {
    if (entry.last_used <= now_ && now_ - entry.last_used >= discard_unused_time)
      entry.compiled.reset();
  }
}

bool RegexManager::is_regex_mask(std::uint32_t mask) {
  return (mask & (NetworkFilterMask::IsRegex | NetworkFilterMask::IsCompleteRegex)) != 0;
}

RegexManager::Entry& RegexManager::use_entry(std::uint64_t key) {
  auto [it, inserted] = cache_.try_emplace(key);
  Entry& entry = it->second;
  ++entry.use_count;
  entry.last_used = now_;
  return entry;
}

void RegexManager::compile_into(Entry& entry, std::uint32_t mask,
                                std::span<const std::string_view> pattern) {
  ++compile_count_;
  entry.compiled = compile_filter_regex(pattern, PatternForm::of_mask(mask));
}

const RegexManager::Entry* RegexManager::find(std::uint64_t key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

}  // namespace tessary::filter_engine
