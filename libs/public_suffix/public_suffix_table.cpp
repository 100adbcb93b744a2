#include "public_suffix/public_suffix_table.h"

#include <libpsl.h>

#include <fstream>
#include <sstream>

#include "common/ascii.h"
#include "common/fnv1a.h"
#include "common/idna.h"
#include "public_suffix/public_suffix_list.h"

namespace tessary {
namespace {

// FNV-1a: suffixes are short, and a probe needs a hash of a few bytes fast
// more than a strong one (collisions are settled by comparing texts).
std::uint64_t suffix_hash(std::string_view text) {
  const std::uint64_t h = fnv1a(text);
  return h ^ (h >> 29);
}

}  // namespace

PublicSuffixTable PublicSuffixTable::from_list_text(std::string_view text) {
  PublicSuffixTable table;
  table.slots_.resize(1 << 14);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // The rule is the line's first word.
    const std::size_t word_start = line.find_first_not_of(" \t\r");
    if (word_start == std::string_view::npos) continue;
    line.remove_prefix(word_start);
    const std::size_t word_end = line.find_first_of(" \t\r");
    if (word_end != std::string_view::npos) line = line.substr(0, word_end);
    if (line.starts_with("//")) continue;
    std::uint8_t kind = kPlain;
    if (line.starts_with("!")) {
      kind = kException;
      line.remove_prefix(1);
    } else if (line.starts_with("*")) {
      if (!line.starts_with("*.")) continue;
      kind = kWildcard;
      line.remove_prefix(2);
    }
    if (line.empty()) continue;
    std::string suffix;
    if (is_ascii(line)) {
      suffix = ascii_lowered(line);
    } else if (auto ascii = uts46_to_ascii(line); ascii && !ascii->had_errors) {
      suffix = std::move(ascii->text);
    } else {
      continue;
    }
    if (suffix.size() > 0xFFFF) continue;
    if (kind == kException) {
      ++table.lines_.exceptions;
    } else {
      ++table.lines_.suffixes;
      if (kind == kWildcard) ++table.lines_.wildcards;
    }
    table.add(suffix, kind);
    for (std::size_t dot = suffix.find('.'); dot != std::string::npos; dot = suffix.find('.', dot + 1))
      table.add(std::string_view(suffix).substr(dot + 1), kAncestor);
  }
  return table;
}

const PublicSuffixTable* PublicSuffixTable::system() {
  static const std::optional<PublicSuffixTable> table = []() -> std::optional<PublicSuffixTable> {
    const char* path = public_suffix_list_file();
    if (path == nullptr) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    PublicSuffixTable loaded = from_list_text(text.str());
    // libpsl read the same file: a rule it took and this reading skipped
    // (or the other way round) would make the two answer differently.
    const psl_ctx_t* library = public_suffix_list();
    const RuleLines library_lines{static_cast<std::size_t>(psl_suffix_count(library)),
                                  static_cast<std::size_t>(psl_suffix_exception_count(library)),
                                  static_cast<std::size_t>(psl_suffix_wildcard_count(library))};
    if (loaded.rule_count() == 0 || loaded.rule_lines() != library_lines) return std::nullopt;
    return loaded;
  }();
  return table ? &*table : nullptr;
}

void PublicSuffixTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.kinds == 0) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].kinds != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void PublicSuffixTable::add(std::string_view suffix, std::uint8_t kind) {
  if (suffix.size() > 0xFFFF) return;
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::uint64_t hash = suffix_hash(suffix);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.kinds == 0) {
      slot = Slot{hash, static_cast<std::uint32_t>(texts_.size()),
                  static_cast<std::uint16_t>(suffix.size()), kind};
      texts_.append(suffix);
      ++count_;
      if ((kind & kRuleKinds) != 0) ++rules_;
      return;
    }
    if (slot.hash == hash && std::string_view(texts_).substr(slot.text_start, slot.text_size) == suffix) {
      if ((slot.kinds & kRuleKinds) == 0 && (kind & kRuleKinds) != 0) ++rules_;
      slot.kinds |= kind;
      return;
    }
  }
}

std::uint8_t PublicSuffixTable::kinds_of(std::string_view suffix) const {
  if (slots_.empty()) return 0;
  const std::uint64_t hash = suffix_hash(suffix);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.kinds == 0) return 0;
    if (slot.hash == hash && std::string_view(texts_).substr(slot.text_start, slot.text_size) == suffix)
      return slot.kinds;
  }
}

std::size_t PublicSuffixTable::public_suffix_start(std::string_view host) const {
  // Suffixes are tried from the last label leftwards, as long as the table
  // holds them (as rules or as ancestors of rules): past that no rule can
  // apply, and only the child of a wildcard's base one label further can
  // still be a public suffix.
  std::size_t suffix_start = host.rfind('.');
  if (suffix_start == std::string_view::npos) return 0;
  ++suffix_start;
  std::size_t public_start = suffix_start;
  std::uint8_t parent_kinds = kinds_of(host.substr(suffix_start));
  // An empty label (a host starting with "." or holding "..") ends the
  // walk: no rule names one.
  while (suffix_start >= 2 && host[suffix_start - 2] != '.') {
    const std::size_t dot = host.rfind('.', suffix_start - 2);
    const std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
    const std::uint8_t kinds = kinds_of(host.substr(start));
    const bool is_public =
        (kinds & kRuleKinds) != 0 ? (kinds & kException) == 0 : (parent_kinds & kWildcard) != 0;
    if (is_public) public_start = start;
    if (kinds == 0) break;
    parent_kinds = kinds;
    suffix_start = start;
  }
  return public_start;
}

}  // namespace tessary
