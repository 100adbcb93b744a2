#include "common/wipe.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessary {
namespace {

// Each size takes its own way (plain stores for short texts, memset for
// long ones): every byte asked for is zeroed and no byte beside it.
TEST(WipeMemory, ZeroesExactlyTheBytesAskedFor) {
  for (std::size_t size = 0; size <= 70; ++size) {
    for (std::size_t offset : {0u, 1u, 7u}) {
      std::vector<unsigned char> buffer(offset + size + 8, 0xA5);
      wipe_memory(buffer.data() + offset, size);
      for (std::size_t i = 0; i < buffer.size(); ++i) {
        const bool inside = i >= offset && i < offset + size;
        ASSERT_EQ(buffer[i], inside ? 0 : 0xA5) << "size " << size << " offset " << offset << " byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tessary
