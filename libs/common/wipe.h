// Overwriting memory that held secrets (keys, passphrases, decrypted text,
// request lines), in writes the compiler may not remove as dead stores. The
// one routine every component uses.
#pragma once

#include <cstddef>
#include <cstring>

namespace tessary {

// Inline, because answers wipe many short texts (most strings keep up to 15
// bytes inside themselves): those are zeroed with a few plain stores, longer
// ones with memset. The empty assembly statement claims to read the zeroed
// memory, so the stores before it are never dropped as dead.
inline void wipe_memory(void* data, std::size_t size) {
  static constexpr unsigned char kZeros[16] = {};
  auto* bytes = static_cast<unsigned char*>(data);
  if (size >= 8 && size <= 16) {
    std::memcpy(bytes, kZeros, 8);
    std::memcpy(bytes + size - 8, kZeros, 8);
  } else if (size > 16 && size <= 32) {
    std::memcpy(bytes, kZeros, 16);
    std::memcpy(bytes + size - 16, kZeros, 16);
  } else if (size != 0) {
    std::memset(bytes, 0, size);
  }
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace tessary
