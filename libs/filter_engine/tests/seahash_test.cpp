#include "filter_engine/seahash.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::filter_engine {
namespace {

// The hash written out word by word from its definition: four lanes seeded
// with the default seeds; each little-endian 64-bit word (the last one
// zero-padded) is XORed into the next lane in turn, which is then diffused;
// at the end the four lanes and the byte count are XORed and diffused.
std::uint64_t diffuse_by_definition(std::uint64_t x) {
  x *= 0x6eed0e9da4d94a4fULL;
  x ^= (x >> 32) >> (x >> 60);
  x *= 0x6eed0e9da4d94a4fULL;
  return x;
}

std::uint64_t hash_by_definition(const std::string& text) {
  std::uint64_t lanes[4] = {kSeaHashSeedA, kSeaHashSeedB, kSeaHashSeedC, kSeaHashSeedD};
  std::size_t lane = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8 && pos + i < text.size(); ++i)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[pos + i])) << (8 * i);
    lanes[lane] = diffuse_by_definition(lanes[lane] ^ word);
    lane = (lane + 1) % 4;
  }
  return diffuse_by_definition(lanes[0] ^ lanes[1] ^ lanes[2] ^ lanes[3] ^ text.size());
}

TEST(SeaHash, PublishedVector) {
  EXPECT_EQ(seahash("to be or not to be"), 1988685042348123509ULL);
}

TEST(SeaHash, MatchesTheDefinitionForEveryLengthAroundTheBlockSize) {
  std::string text;
  for (int n = 0; n <= 200; ++n) {
    EXPECT_EQ(seahash(text), hash_by_definition(text)) << "length " << n;
    text.push_back(static_cast<char>((n * 37 + 11) & 0xff));
  }
}

TEST(SeaHash, SeedsAndU64Form) {
  EXPECT_NE(seahash_seeded("abc", 1, 2, 3, 4), seahash("abc"));
  EXPECT_EQ(seahash_seeded("abc", kSeaHashSeedA, kSeaHashSeedB, kSeaHashSeedC, kSeaHashSeedD),
            seahash("abc"));
  EXPECT_EQ(seahash_u64(0x0807060504030201ULL), seahash("\x01\x02\x03\x04\x05\x06\x07\x08"));
}

}  // namespace
}  // namespace tessary::filter_engine
