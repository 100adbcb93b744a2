/*
 * Zeroes `size` bytes at `data` with explicit_bzero, skipping empty ranges.
 */
#include "common/wipe.h"

#include <cstring>

namespace tessary {

void wipe_memory(void* data, std::size_t size) {
  if (size > 0) explicit_bzero(data, size);
}

}  // namespace tessary
