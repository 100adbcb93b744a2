// BLAKE3 in keyed-hash mode with the default 32-byte output: a small portable
// implementation (chunk chaining, the binary tree of parent nodes, the root).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tessary::vault {

std::array<std::uint8_t, 32> blake3_keyed_hash(std::span<const std::uint8_t, 32> key,
                                               std::span<const std::uint8_t> input);

}  // namespace tessary::vault
