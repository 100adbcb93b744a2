// Overwriting memory that held secrets (keys, passphrases, decrypted text,
// request lines), in writes the compiler may not remove as dead stores. The
// one routine every component uses.
#pragma once

#include <cstddef>
#include <cstring>

namespace tessary {

// Inline, because answers wipe many short texts: the empty assembly
// statement claims to read the zeroed memory, so the stores before it are
// never dropped as dead.
inline void wipe_memory(void* data, std::size_t size) {
  if (size == 0) return;
  std::memset(data, 0, size);
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace tessary
