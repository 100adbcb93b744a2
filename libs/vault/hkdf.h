// HKDF-SHA256 (RFC 5869).
#pragma once

#include <cstdint>
#include <span>

namespace tessary::vault {

// Extract and expand into `out` (at most 255 * 32 bytes). An empty salt is
// taken as 32 zero bytes. Returns false only when the library refuses.
bool hkdf_sha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> ikm,
                 std::span<const std::uint8_t> info, std::span<std::uint8_t> out);

}  // namespace tessary::vault
