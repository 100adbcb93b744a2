// Helpers shared by the vault tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vault/key.h"
#include "vault/sealed_blob.h"

namespace tessary::vault::testing {

// Reads two characters per byte, high digit first; digits and lowercase letters decode, any other
// character is taken as an uppercase letter, and a final unpaired character is dropped.
inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

inline std::string to_hex(ByteView bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    // High four bits first, so 0xfb becomes "fb".
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

// A key whose bytes are first, first + 1, ...
inline Key32 counting_key(std::uint8_t first) {
  std::array<std::uint8_t, 32> bytes{};
  // Bytes wrap modulo 256: counting_key(250) runs 250 to 255, then 0 to 25.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return Key32::from_bytes(bytes);
}

// Copies every byte, zeros included.
inline std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace tessary::vault::testing
