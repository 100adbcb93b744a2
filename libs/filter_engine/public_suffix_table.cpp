#include "filter_engine/public_suffix_table.h"

#include <libpsl.h>

#include <fstream>
#include <sstream>

#include "common/ascii.h"
#include "common/idna.h"

namespace tessary::filter_engine {
namespace {

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// FNV-1a: suffixes are short, and a probe needs a hash of a few bytes fast
// more than a strong one (collisions are settled by comparing texts).
std::uint64_t suffix_hash(std::string_view text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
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
    const std::size_t word_end = line.find_first_of(" \t\r");
    if (word_end != std::string_view::npos) line = line.substr(0, word_end);
    if (line.empty() || line.starts_with("//")) continue;
    std::uint8_t kind = kPlain;
    if (line.starts_with("!")) {
      kind = kException;
      line.remove_prefix(1);
    } else if (line.starts_with("*.")) {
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
    table.add(suffix, kind);
    for (std::size_t dot = suffix.find('.'); dot != std::string::npos; dot = suffix.find('.', dot + 1))
      table.add(std::string_view(suffix).substr(dot + 1), kAncestor);
  }
  return table;
}

const PublicSuffixTable* PublicSuffixTable::system() {
  static const std::optional<PublicSuffixTable> table = []() -> std::optional<PublicSuffixTable> {
    // The text form of the list the suffix library's own data is made from.
    const char* path = psl_builtin_filename();
    if (path == nullptr) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    PublicSuffixTable loaded = from_list_text(text.str());
    if (loaded.rule_count() == 0) return std::nullopt;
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

std::optional<std::size_t> PublicSuffixTable::registrable_domain_start(std::string_view host) const {
  // A single label is a public suffix; so is a listed suffix (a wildcard
  // rule lists its base too) unless an exception names it, and every child
  // of a wildcard's base. The registrable domain is the longest public
  // suffix with the label before it. Suffixes are tried from the last label
  // leftwards, as long as the table holds them (as rules or as ancestors of
  // rules): past that no rule can apply.
  std::size_t suffix_start = host.rfind('.');
  if (suffix_start == std::string_view::npos) return std::nullopt;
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
  if (public_start < 2 || host[public_start - 2] == '.') return std::nullopt;
  const std::size_t dot = host.rfind('.', public_start - 2);
  return dot == std::string_view::npos ? 0 : dot + 1;
}

}  // namespace tessary::filter_engine
