// The finished engine store: one read-only FlatBuffers buffer, 8-byte
// aligned so that its vectors of u64 are read in place, with the index from
// domain hash to its position in the store's domain table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessary::filter_engine {

namespace fb {
struct EngineRoot;
struct NetworkFilterList;
struct NetworkFilterTable;
}  // namespace fb

// The eight network filter lists, in store order.
enum class NetworkListId : std::uint8_t {
  Csp = 0,
  Exceptions = 1,
  Importants = 2,
  Redirects = 3,
  RemoveParam = 4,
  Filters = 5,
  GenericHide = 6,
  TaggedFilters = 7,
};
inline constexpr std::size_t kNetworkListCount = 8;

// Beside each list's sorted token index: for every value of a key's top
// bits, where keys with those bits start in the index. Token keys are hash
// bits, so each bucket holds a handful of keys, and finding a key's entries
// is one directory read and a short scan instead of a binary search.
class KeyDirectory {
 public:
  KeyDirectory() = default;
  // `keys` ascending, as the store's index holds them.
  explicit KeyDirectory(std::span<const std::uint32_t> keys);

  // The positions [first, last) of the index whose keys share `key`'s
  // bucket; the caller scans them for the key itself.
  std::pair<std::uint32_t, std::uint32_t> bucket(std::uint32_t key) const {
    if (starts_.empty()) return {0, 0};
    const std::uint32_t b = shift_ == 32 ? 0 : key >> shift_;
    return {starts_[b], starts_[b + 1]};
  }

  std::size_t memory_bytes() const { return starts_.size() * sizeof(std::uint32_t); }

 private:
  std::vector<std::uint32_t> starts_;  // one more than the buckets
  std::uint32_t shift_ = 32;
};

// Memory mapped straight from the system in whole pages: a page never
// written takes no memory, and nothing of the heap is left behind when it
// goes. The store is written into one and kept in it.
class PageBuffer {
 public:
  PageBuffer() = default;
  // Fresh pages for `bytes` bytes; the system refusing ends the process.
  explicit PageBuffer(std::size_t bytes);
  // Takes over a mapping made by `map`.
  static PageBuffer adopt(std::uint8_t* mapping, std::size_t bytes);
  static std::uint8_t* map(std::size_t bytes);
  static void unmap(std::uint8_t* mapping, std::size_t bytes);

  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  ~PageBuffer();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Hands the whole pages before `offset` back to the system; `data()`
  // then starts at the first page kept.
  void release_front(std::size_t offset);

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

class EngineBuffer {
 public:
  // Copies a finished buffer, then as below.
  explicit EngineBuffer(std::span<const std::uint8_t> finished);
  // Keeps the finished buffer that starts `offset` bytes into `pages` and
  // runs to their end, verifies it (a store that does not verify is a
  // broken invariant and ends the process) and indexes its domain table.
  EngineBuffer(PageBuffer pages, std::size_t offset);

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Where the FlatBuffers data begins in the allocation.
  std::size_t start() const { return 0; }
  bool debug() const { return debug_; }
  // The host of a stored filter ("||" rules), read from the store's host
  // texts; nothing for a filter without one.
  std::optional<std::string_view> hostname_of(const fb::NetworkFilterTable& filter) const;

  // The position of a domain hash in the store's domain table, if it is
  // there.
  std::optional<std::uint32_t> domain_position(std::uint64_t hash) const;

  const KeyDirectory& key_directory(NetworkListId id) const {
    return directories_[static_cast<std::size_t>(id)];
  }

  // Beside each list's index, a byte per entry: the bit its filter's host
  // sets among a request's host label runs (see host_label_run_bits), or
  // kAnyHost for a filter this test cannot turn down.
  static constexpr std::uint8_t kAnyHost = 0xFF;
  const std::vector<std::uint8_t>& host_bits(NetworkListId id) const {
    return host_bits_[static_cast<std::size_t>(id)];
  }

  const fb::EngineRoot* root() const;
  // The list of that id; an id beyond the stored lists ends the process.
  const fb::NetworkFilterList* network_list(NetworkListId id) const;

 private:
  PageBuffer pages_;
  std::span<const std::uint8_t> hostnames_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  // The store's domain hashes with their positions, by hash.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> domain_index_;
  bool debug_ = false;
  std::array<KeyDirectory, kNetworkListCount> directories_;
  std::array<const fb::NetworkFilterList*, kNetworkListCount> lists_{};
  std::array<std::vector<std::uint8_t>, kNetworkListCount> host_bits_;
};

}  // namespace tessary::filter_engine
