/*
 * Turns a finished store into a read-only EngineBuffer that the matcher queries without further
 * checks. The bytes are either copied into a PageBuffer or kept from one, the whole buffer is
 * verified once, and side indexes are built. These are the domain hashes sorted for binary search,
 * the eight list pointers, a KeyDirectory over each list's filter_map_index, and one host byte per
 * stored filter. hostname_of reads a length-prefixed text from the store's host bytes.
 */
#include "filter_engine/engine_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "filter_engine/engine_store_generated.h"
#include "filter_engine/network_filter.h"
#include "filter_engine/request.h"

namespace tessary::filter_engine {

namespace {

PageBuffer copy_of(std::span<const std::uint8_t> bytes) {
  PageBuffer pages(bytes.size());
  // The copy is skipped for an empty span, whose data pointer may be null.
  if (!bytes.empty()) std::memcpy(pages.data(), bytes.data(), bytes.size());
  return pages;
}

}  // namespace

EngineBuffer::EngineBuffer(std::span<const std::uint8_t> finished) : EngineBuffer(copy_of(finished), 0) {}

EngineBuffer::EngineBuffer(PageBuffer pages, std::size_t offset) {
  const std::size_t released = pages.release_front(offset);
  pages_ = std::move(pages);
  // The data begins offset minus the bytes release_front reports having given back. For example,
  // with offset 10000 and 8192 released, it begins 1808 bytes into what remains.
  data_ = pages_.data() + (offset - released);
  size_ = pages_.size() - (offset - released);
  // Every offset of the store is checked once here, so that the matcher can
  // read tables and vectors in place without bounds checks.
  flatbuffers::Verifier verifier(data(), size_, 64, std::numeric_limits<flatbuffers::uoffset_t>::max());
  if (!verifier.VerifyBuffer<fb::EngineRoot>(nullptr)) std::abort();
  const fb::EngineRoot* r = root();
  debug_ = r->debug();
  const auto* domains = r->unique_domains_hashes();
  domain_index_.reserve(domains->size());
  // Positions are taken before sorting. Equal hashes then keep the lower position first, and
  // lower_bound finds that one.
  for (flatbuffers::uoffset_t i = 0; i < domains->size(); ++i)
    domain_index_.emplace_back(domains->Get(i), static_cast<std::uint32_t>(i));
  std::sort(domain_index_.begin(), domain_index_.end());
  // Without host texts, hostnames_ stays empty, and any filter with a host position then ends the
  // process in hostname_of.
  if (const auto* hostnames = r->hostnames()) hostnames_ = {hostnames->data(), hostnames->size()};
  const auto* lists = r->network_rules();
  // Lists past the eighth are ignored, and missing ones stay null. The loop below calls
  // network_list for every id, so a store with fewer than eight lists ends the process here.
  for (flatbuffers::uoffset_t id = 0; id < lists->size() && id < kNetworkListCount; ++id)
    lists_[id] = lists->Get(id);
  for (std::size_t id = 0; id < kNetworkListCount; ++id) {
    const auto* index = network_list(static_cast<NetworkListId>(id))->filter_map_index();
    directories_[id] = KeyDirectory(std::span<const std::uint32_t>(index->data(), index->size()));
    // A host matches only as a run of whole labels, unless it may end
    // inside a label ("*" after it) or carries a dot at either end.
    const auto* values = network_list(static_cast<NetworkListId>(id))->filter_map_values();
    std::vector<std::uint8_t>& bits = host_bits_[id];
    bits.reserve(values->size());
    for (const fb::NetworkFilterTable* filter : *values) {
      const std::uint32_t mask = filter->mask();
      const std::optional<std::string_view> host = hostname_of(*filter);
      const bool whole_labels = (mask & NetworkFilterMask::IsHostnameAnchor) != 0 &&
                                (mask & NetworkFilterMask::IsHostnameRegex) == 0 && host &&
                                !host->empty() && !host->starts_with('.') && !host->ends_with('.');
      // The byte is the index of the lowest set bit of host_label_run_bit's result. For example, a
      // result of 0b100 is stored as 2.
      bits.push_back(whole_labels ? static_cast<std::uint8_t>(std::countr_zero(host_label_run_bit(*host)))
                                  : kAnyHost);
    }
  }
}

std::optional<std::string_view> EngineBuffer::hostname_of(const fb::NetworkFilterTable& filter) const {
  const std::uint32_t at = filter.host();
  // 0xFFFFFFFF marks a filter without a host.
  if (at == 0xFFFFFFFFu) return std::nullopt;
  // A host position or length outside the texts is a broken store.
  std::size_t pos = at;
  std::size_t length = 0;
  // The length holds seven bits per byte, lowest group first, and a set high bit means another
  // byte follows. For example, 0x85 0x01 reads as 5 + (1 << 7) = 133. A shift past 28 stops at
  // five bytes.
  for (unsigned shift = 0;; shift += 7) {
    if (pos >= hostnames_.size() || shift > 28) std::abort();
    const std::uint8_t byte = hostnames_[pos++];
    length |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) break;
  }
  // The check is written as a subtraction so that pos + length cannot overflow.
  if (length > hostnames_.size() - pos) std::abort();
  return std::string_view(reinterpret_cast<const char*>(hostnames_.data() + pos), length);
}

std::optional<std::uint32_t> EngineBuffer::domain_position(std::uint64_t hash) const {
  auto it = std::lower_bound(domain_index_.begin(), domain_index_.end(), hash,
                             [](const auto& entry, std::uint64_t h) { return entry.first < h; });
  if (it == domain_index_.end() || it->first != hash) return std::nullopt;
  return it->second;
}

const fb::EngineRoot* EngineBuffer::root() const { return flatbuffers::GetRoot<fb::EngineRoot>(data()); }

const fb::NetworkFilterList* EngineBuffer::network_list(NetworkListId id) const {
  const auto index = static_cast<std::size_t>(id);
  if (index >= lists_.size() || lists_[index] == nullptr) std::abort();
  return lists_[index];
}

}  // namespace tessary::filter_engine
