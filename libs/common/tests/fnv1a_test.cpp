#include "common/fnv1a.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// The published 64-bit FNV-1a test values.
TEST(Fnv1a, GivesThePublishedValues) {
  EXPECT_EQ(fnv1a(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a("foobar"), 0x85944171f73967e8ULL);
  // Bytes above 0x7F are hashed as unsigned bytes.
  EXPECT_EQ(fnv1a("\xFF"), fnv1a_extend(kFnv1aOffsetBasis, '\xFF'));
  EXPECT_EQ(fnv1a_extend(kFnv1aOffsetBasis, '\xFF'), (kFnv1aOffsetBasis ^ 0xFFULL) * 0x100000001b3ULL);
}

}  // namespace
}  // namespace tessary
