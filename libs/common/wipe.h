// Overwriting memory that held secrets (keys, passphrases, decrypted text,
// request lines), in writes the compiler may not remove as dead stores. The
// one routine every component uses.
#pragma once

#include <cstddef>

namespace tessary {

void wipe_memory(void* data, std::size_t size);

}  // namespace tessary
