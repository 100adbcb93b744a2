#include "filter_engine/key_directory.h"

namespace tessary::filter_engine {

KeyDirectory::KeyDirectory(std::span<const std::uint32_t> keys) {
  if (keys.empty()) return;
  // Two to four keys a bucket: the scan stays within a cache line or two.
  std::uint32_t bits = 0;
  while (bits < 20 && (std::size_t{4} << bits) <= keys.size()) ++bits;
  shift_ = 32 - bits;
  const std::size_t buckets = std::size_t{1} << bits;
  starts_.assign(buckets + 1, 0);
  std::size_t pos = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    starts_[b] = static_cast<std::uint32_t>(pos);
    while (pos < keys.size() && (bits == 0 ? 0 : keys[pos] >> shift_) == b) ++pos;
  }
  starts_[buckets] = static_cast<std::uint32_t>(keys.size());
}

}  // namespace tessary::filter_engine
