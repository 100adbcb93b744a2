#include "common/wipe.h"

#include <gtest/gtest.h>

#include <string>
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

// A string that held secret text is wiped as a whole block: what it held
// before it shrank too.
TEST(WipedOnExit, WipesTheWholeBlockOfItsString) {
  std::string text(100, 's');
  text.resize(10);
  const std::size_t capacity = text.capacity();
  ASSERT_GE(capacity, 100U);
  { const WipedOnExit wipe(text); }
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(text.data()[i], '\0') << "byte " << i;
}

// A buffer that is large enough keeps its block and contents, so a reused
// buffer is not moved for every text; one too small is replaced (that the
// old block is wiped first shows in the history search's heap tests).
TEST(ReserveWiped, KeepsABlockLargeEnoughAndReplacesOneTooSmall) {
  std::string buffer(40, 'k');
  const char* const block = buffer.data();
  reserve_wiped(buffer, 40);
  EXPECT_EQ(buffer.data(), block);
  EXPECT_EQ(buffer, std::string(40, 'k'));
  reserve_wiped(buffer, 4000);
  EXPECT_GE(buffer.capacity(), 4000U);
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace tessary
