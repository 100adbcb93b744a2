// The public-suffix rules in a hashed table of the engine's own, read once
// from the list file the system's suffix library reads, so that finding the
// registrable domain of a request host costs a few hash probes rather than a
// library call with its own conversions and copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::filter_engine {

class PublicSuffixTable {
 public:
  // Reads rules in the list's text form: one rule a line ("a.b", "*.a.b" or
  // "!a.b"), "//" comments and blank lines skipped, internationalized rules
  // in their ASCII form.
  static PublicSuffixTable from_list_text(std::string_view text);

  // The table of the system's list file; nothing when the file cannot be
  // read (callers then ask the suffix library itself).
  static const PublicSuffixTable* system();

  // Where the registrable domain of `host` starts: the public suffix with
  // one label before it. `host` is lower-case ASCII without a trailing dot.
  // Nothing when the host is a public suffix itself (a single label always
  // is: an unlisted top-level name counts as a public suffix).
  std::optional<std::size_t> registrable_domain_start(std::string_view host) const;

  // Suffixes named by at least one rule.
  std::size_t rule_count() const { return rules_; }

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
};

}  // namespace tessary::filter_engine
