#include "filter_engine/engine_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "filter_engine/engine_store_generated.h"

namespace tessary::filter_engine {

EngineBuffer::EngineBuffer(std::span<const std::uint8_t> finished)
    : bytes_(std::make_unique<std::uint64_t[]>((finished.size() + 7) / 8)), size_(finished.size()) {
  std::memcpy(bytes_.get(), finished.data(), finished.size());
  // Every offset of the store is checked once here, so that the matcher can
  // read tables and vectors in place without bounds checks.
  flatbuffers::Verifier verifier(data(), size_, 64, std::numeric_limits<flatbuffers::uoffset_t>::max());
  if (!verifier.VerifyBuffer<fb::EngineRoot>(nullptr)) std::abort();
  const fb::EngineRoot* r = root();
  debug_ = r->debug();
  const auto* domains = r->unique_domains_hashes();
  domain_index_.reserve(domains->size());
  for (flatbuffers::uoffset_t i = 0; i < domains->size(); ++i)
    domain_index_.emplace(domains->Get(i), static_cast<std::uint32_t>(i));
  for (std::size_t id = 0; id < kNetworkListCount; ++id) {
    const auto* index = network_list(static_cast<NetworkListId>(id))->filter_map_index();
    directories_[id] = KeyDirectory(std::span<const std::uint32_t>(index->data(), index->size()));
  }
}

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

const fb::EngineRoot* EngineBuffer::root() const { return flatbuffers::GetRoot<fb::EngineRoot>(data()); }

const fb::NetworkFilterList* EngineBuffer::network_list(NetworkListId id) const {
  const auto* lists = root()->network_rules();
  const auto index = static_cast<flatbuffers::uoffset_t>(id);
  if (index >= lists->size()) std::abort();
  return lists->Get(index);
}

}  // namespace tessary::filter_engine
