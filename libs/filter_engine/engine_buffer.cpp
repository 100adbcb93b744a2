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
}

const fb::EngineRoot* EngineBuffer::root() const { return flatbuffers::GetRoot<fb::EngineRoot>(data()); }

const fb::NetworkFilterList* EngineBuffer::network_list(NetworkListId id) const {
  const auto* lists = root()->network_rules();
  const auto index = static_cast<flatbuffers::uoffset_t>(id);
  if (index >= lists->size()) std::abort();
  return lists->Get(index);
}

}  // namespace tessary::filter_engine
