#include "vault/blake3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/json.h"
#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

// The official BLAKE3 vectors: inputs of the repeating bytes 0..250, the
// keyed_hash column under the 32-byte ASCII key; its first 32 bytes are the
// default-length output. Lengths cover one block, block and chunk
// boundaries, and trees of up to 100 chunks.
TEST(Blake3, KeyedHashMatchesTheOfficialVectors) {
  std::ifstream in(TESSARY_SOURCE_DIR "/libs/vault/tests/data/blake3_test_vectors.json");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  auto doc = json::parse(text.str());
  ASSERT_TRUE(doc.ok());
  const std::string& key_text = *doc->find("key")->if_string();
  ASSERT_EQ(key_text.size(), 32u);
  std::span<const std::uint8_t, 32> key(reinterpret_cast<const std::uint8_t*>(key_text.data()), 32);

  const json::Array& cases = *doc->find("cases")->if_array();
  ASSERT_EQ(cases.size(), 35u);
  for (const json::Value& c : cases) {
    std::size_t len = *c.find("input_len")->as_u64();
    std::vector<std::uint8_t> input(len);
    for (std::size_t i = 0; i < len; ++i) input[i] = static_cast<std::uint8_t>(i % 251);
    std::string expected = c.find("keyed_hash")->if_string()->substr(0, 64);
    EXPECT_EQ(testing::to_hex(blake3_keyed_hash(key, input)), expected) << "input_len " << len;
  }
}

}  // namespace
}  // namespace tessary::vault
