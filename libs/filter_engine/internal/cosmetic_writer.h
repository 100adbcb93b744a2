// Writes the cosmetic bins as the cosmetic table of the engine store.
#pragma once

#include <flatbuffers/flatbuffers.h>

#include "filter_engine/cosmetic_filter.h"

namespace tessary::filter_engine {

// Writes the CosmeticFiltersTable (thirteen required vectors, field ids 0 to
// 12; an empty builder gives thirteen empty vectors) and returns its offset.
// The table is built with the builder's raw table calls, so the caller may
// wrap the result in its generated offset type:
//   flatbuffers::Offset<fb::CosmeticFiltersTable>(write_cosmetic_filters(b, fbb))
flatbuffers::uoffset_t write_cosmetic_filters(const CosmeticCacheBuilder& cosmetic,
                                              flatbuffers::FlatBufferBuilder& fbb);

}  // namespace tessary::filter_engine
