// The finished engine store: one read-only FlatBuffers buffer, 8-byte
// aligned so that its vectors of u64 are read in place, with the index from
// domain hash to its position in the store's domain table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "filter_engine/key_directory.h"
#include "filter_engine/page_buffer.h"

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
