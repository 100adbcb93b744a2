// Writing network filters into the engine store: one filter table at a
// time, the interned domain table, and at the end the eight network lists
// with their sorted token index (fusing the token-less filters kept back
// for it). Used by the engine build only.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "filter_engine/engine_buffer.h"
#include "filter_engine/network_filter.h"
#include "filter_engine/tokenizer.h"

namespace tessary::filter_engine {

inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

// Gives the builder whole pages from the system, so that the finished
// store is kept where it was written (see EngineBuffer) and the room
// reserved for it and never written costs nothing.
class PageAllocator final : public flatbuffers::Allocator {
 public:
  std::uint8_t* allocate(std::size_t size) override { return PageBuffer::map(size); }
  void deallocate(std::uint8_t* p, std::size_t size) override { PageBuffer::unmap(p, size); }
};

// The FlatBuffers builder with the domain hashes interned so far.
struct StoreBuilderContext {
  explicit StoreBuilderContext(std::size_t initial_size = 64 * 1024) : fbb(initial_size, &allocator) {}

  // The finished store and where it starts in the pages.
  std::pair<PageBuffer, std::size_t> release_store() {
    std::size_t reserved = 0;
    std::size_t offset = 0;
    std::uint8_t* pages = fbb.ReleaseRaw(reserved, offset);
    return {PageBuffer::adopt(pages, reserved), offset};
  }

  // A string written once for every filter that names it.
  flatbuffers::Offset<flatbuffers::String> shared_string(std::string_view text);

  // Appends a host's text to `hostnames` and returns where it starts.
  std::uint32_t add_hostname(std::string_view host);

  PageAllocator allocator;
  flatbuffers::FlatBufferBuilder fbb;
  std::string hostnames;  // EngineRoot.hostnames, built up
  std::unordered_map<std::string, flatbuffers::uoffset_t> shared_strings;
  std::vector<std::uint64_t> unique_domains;  // first-seen order
  std::unordered_map<std::uint64_t, std::uint32_t> domain_positions;
};

// One filter filed under one token.
struct TokenEntry {
  std::uint64_t token = 0;
  std::uint64_t identity = 0;  // NetworkFilter::identity(), what "badfilter" cancels
  flatbuffers::uoffset_t offset = 0;
};

// Token key (the token's low 32 bits) to the number of filters filed under
// it: an open-addressing table, since every filter of a list looks up each
// of its tokens.
class TokenHistogram {
 public:
  explicit TokenHistogram(std::size_t slots = 2048) : slots_(slots) {}

  // The count of `key`, or nothing when no filter was filed under it.
  const std::uint64_t* find(std::uint32_t key) const {
    const Slot& slot = slots_[probe(key)];
    return slot.used ? &slot.count : nullptr;
  }
  // The count of `key`, made 0 when absent.
  std::uint64_t& operator[](std::uint32_t key) {
    std::size_t i = probe(key);
    if (!slots_[i].used) {
      if ((used_ + 1) * 8 > slots_.size() * 7) {
        grow();
        i = probe(key);
      }
      slots_[i] = Slot{key, true, 0};
      ++used_;
    }
    return slots_[i].count;
  }

 private:
  struct Slot {
    std::uint32_t key = 0;
    bool used = false;
    std::uint64_t count = 0;
  };

  std::size_t probe(std::uint32_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (key * 0x9E3779B1u) & mask;
    while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    for (const Slot& s : old)
      if (s.used) slots_[probe(s.key)] = s;
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

// The filters of one network list while the engine is built.
struct NetworkRulesBuilder {
  // A builder with its freshly seeded histogram; `optimize_list` allows
  // keeping token-less filters back for fusion.
  static NetworkRulesBuilder make(bool optimize_list);

  // Files one parsed filter: chooses its index token (the rarest by the
  // histogram) or tokens (its "domain=" entries), then writes it at once or
  // keeps it back for fusion when it has no usable token.
  void add_filter(NetworkFilter filter, std::uint32_t list_index, std::uint32_t line_index,
                  StoreBuilderContext& ctx);

  std::vector<TokenEntry> entries;
  TokenHistogram histogram;
  // Token-less filters kept back for fusion, by token key (only 0 occurs).
  std::map<std::uint32_t, std::vector<NetworkFilter>> deferred;
  TokenBuffer token_buffer;
  bool optimize = false;
};

inline std::uint32_t token_key(std::uint64_t token) { return static_cast<std::uint32_t>(token); }

// The index of `hash` in the domain table, appended on first sight.
std::uint32_t intern_domain_hash(StoreBuilderContext& ctx, std::uint64_t hash);

// Writes each string, then the vector of their offsets.
flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
write_string_vector(StoreBuilderContext& ctx, std::span<const std::string> strings);

// How a filter's rule text is stored: most "||" rules are "||", the
// filter's host and "^", or the host followed by a short tail that many
// rules share (say "^$third-party"), so the host is not stored twice.
struct RuleTextSplit {
  bool whole = true;      // the text as it is, in `raw_line`
  std::string_view tail;  // else the text after the host (none: "^")
};
RuleTextSplit split_rule_text(std::string_view text, const NetworkFilter& filter);
// What comes before the host in the rule text of a "||" rule.
std::string_view rule_text_host_prefix(bool exception);

// Writes one NetworkFilterTable and returns its offset. `list_index` and
// `line_index` are stored unless kNoIndex.
flatbuffers::uoffset_t write_network_filter(const NetworkFilter& filter, std::uint32_t list_index,
                                            std::uint32_t line_index, StoreBuilderContext& ctx);

// Fuses a group of two or more filters into one: the first filter with all
// members' pattern strings (empty when any member's is empty), the regex
// bits of any member, and the members' rule texts joined with " <+> ".
NetworkFilter optimize_filter_group(std::span<const NetworkFilter> group);

// Writes the eight lists (deferred filters not cancelled fused and written
// first, then cancelled entries dropped and the rest sorted by token key)
// and returns the offset of the vector holding them.
flatbuffers::uoffset_t write_network_filter_list(
    std::array<NetworkRulesBuilder, kNetworkListCount>& builders,
    const std::unordered_set<std::uint64_t>& cancelled, StoreBuilderContext& ctx);

}  // namespace tessary::filter_engine
