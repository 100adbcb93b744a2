// The public-suffix rules in a hashed table of our own, read once from the
// text file of the process's list (public_suffix/public_suffix_list.h), so that
// finding the public suffix or the registrable domain of a host costs a few
// hash probes rather than a libpsl call with its own conversions and copies.
// Answers are libpsl's for every ASCII name over the same list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// Where the registrable domain of `name` starts, given where its public
// suffix starts: the label before the suffix. Nothing when the name is its
// public suffix or the label before it is empty.
constexpr std::optional<std::size_t> domain_start_before_suffix(std::string_view name,
                                                                std::size_t suffix_start) {
  if (suffix_start < 2 || name[suffix_start - 2] == '.') return std::nullopt;
  const std::size_t dot = name.rfind('.', suffix_start - 2);
  return dot == std::string_view::npos ? 0 : dot + 1;
}

class PublicSuffixTable {
 public:
  // Reads rules in the list's text form: one rule a line, its first word
  // ("a.b", "*.a.b" or "!a.b"), "//" comments and blank lines skipped,
  // internationalized rules in their ASCII form. A "*" that is not a whole
  // first label is no rule.
  static PublicSuffixTable from_list_text(std::string_view text);

  // The table of the process's list: nothing when that list is not read from
  // a text file, or when this reading counts other rules than libpsl's
  // reading of the same file. Callers then ask libpsl itself, which keeps
  // one answer for the whole process.
  static const PublicSuffixTable* system();

  // Where the longest public suffix of `host` starts, taking whole labels.
  // Every single label counts (an unlisted top-level name is a public
  // suffix), as does a listed suffix unless an exception names it, and
  // every child of a wildcard's base. Labels are compared byte for byte: a
  // label in capitals matches no rule. A tail whose first label is empty
  // matches no rule and ends the search. `host` has no trailing dot; the
  // answer is 0 for an empty host.
  std::size_t public_suffix_start(std::string_view host) const;

  // Where the registrable domain of `host` starts: the public suffix with
  // one label before it. Nothing when the host is a public suffix itself or
  // the label before the suffix is empty.
  std::optional<std::size_t> registrable_domain_start(std::string_view host) const {
    return domain_start_before_suffix(host, public_suffix_start(host));
  }

  // Suffixes named by at least one rule.
  std::size_t rule_count() const { return rules_; }

  // Rules read, by the kind libpsl counts them: plain and wildcard rules
  // together, exception rules, wildcard rules.
  struct RuleLines {
    std::size_t suffixes = 0;
    std::size_t exceptions = 0;
    std::size_t wildcards = 0;
    bool operator==(const RuleLines&) const = default;
  };
  RuleLines rule_lines() const { return lines_; }

 private:
  // Kinds of rule for one suffix, as bits: a suffix may carry several.
  static constexpr std::uint8_t kPlain = 1;      // "a.b"
  static constexpr std::uint8_t kWildcard = 2;   // "*.a.b": every child of a.b
  static constexpr std::uint8_t kException = 4;  // "!a.b": a.b is not a suffix
  static constexpr std::uint8_t kRuleKinds = kPlain | kWildcard | kException;
  // A suffix that is no rule itself but ends a longer rule: a walk from the
  // last label leftwards stops at the first suffix that is neither.
  static constexpr std::uint8_t kAncestor = 8;

  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t text_start = 0;
    std::uint16_t text_size = 0;
    std::uint8_t kinds = 0;  // 0: empty slot
  };

  void add(std::string_view suffix, std::uint8_t kind);
  std::uint8_t kinds_of(std::string_view suffix) const;
  void grow();

  std::vector<Slot> slots_;
  std::string texts_;
  std::size_t count_ = 0;  // suffixes held, ancestors included
  std::size_t rules_ = 0;
  RuleLines lines_;
};

}  // namespace tessary
