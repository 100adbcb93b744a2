// Beside a token index of the engine store: where each bucket of keys
// starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tessary::filter_engine {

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

}  // namespace tessary::filter_engine
