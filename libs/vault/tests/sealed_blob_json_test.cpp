/*
 * Tests the JSON form of a SealedBlob. to_json writes a compact object with v, n and ct in that
 * order, the byte fields as standard base64. from_json accepts that object with keys in any order
 * and unknown keys skipped, or a three-element array. On failure it returns an invalid-format
 * error naming the fault with a line and column. read() reduces either outcome to one string, so a
 * single table checks both.
 */
#include <gtest/gtest.h>

#include <string>

#include "vault/sealed_blob.h"
#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

// 24 and 16 zero bytes.
const std::string kN = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
// 24 bytes are eight full groups, 32 characters without padding; 16 bytes leave one byte over,
// hence two padding signs.
const std::string kCt = "AAAAAAAAAAAAAAAAAAAAAA==";

std::string q(const std::string& s) { return "\"" + s + "\""; }

TEST(SealedBlobJson, WritesCompactTextWithKeysInOrder) {
  SealedBlob blob;
  blob.n = Bytes(24, 0);
  blob.ct = {0xfb, 0xff};
  // 0xfb 0xff split into six-bit groups 62, 63 and 60 give "+/8" and one "=", the standard
  // alphabet with + and /.
  EXPECT_EQ(blob.to_json(), "{\"v\":1,\"n\":" + q(kN) + ",\"ct\":\"+/8=\"}");
  EXPECT_EQ(json::to_string(blob.to_json_value(), json::KeyOrder::AsStored), blob.to_json());

  Key32 key = Key32::random();
  auto sealed = seal(key, {}, as_bytes(std::string(20, 'x')));
  ASSERT_TRUE(sealed.ok());
  std::string text = sealed->to_json();
  // 24-byte nonce: 32 characters without padding; 36-byte ct: 48 characters.
  EXPECT_EQ(text.size(), std::string("{\"v\":1,\"n\":\"\",\"ct\":\"\"}").size() + 32 + 48);
  auto back = SealedBlob::from_json(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, *sealed);
}

struct ReadCase {
  std::string text;
  std::string expected;  // "ok v=<v> n=<len> ct=<len>" or the error's display text
};

// A success is summed up by the version and the two lengths, a failure by the error's display
// text.
std::string read(const std::string& text) {
  auto r = SealedBlob::from_json(text);
  if (!r.ok()) return r.error().message();
  return "ok v=" + std::to_string(r->v) + " n=" + std::to_string(r->n.size()) +
         " ct=" + std::to_string(r->ct.size());
}

// gtest prints each parameter through this, showing only the text's length; the full text comes
// from the message streamed into the check.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.text.size() << "_bytes"; }

class SealedBlobRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SealedBlobRead, AcceptsOrNamesTheFault) {
  EXPECT_EQ(read(GetParam().text), GetParam().expected) << GetParam().text;
}

const std::string kErr = "invalid crypto data format: sealed blob parse: ";

// Columns count from 1: in the first trailing case the valid object spans 11 + 34 + 6 + 26 + 1 =
// 78 characters, so the extra brace is at column 79, and an empty input reports column 0. Nonce
// and ciphertext sizes are not checked here; only a non-string or bad base64 in those fields is
// refused. The array form reads version, nonce and ciphertext by position.
INSTANTIATE_TEST_SUITE_P(
    Table, SealedBlobRead,
    ::testing::Values(
        ReadCase{"{\"v\":1,\"n\":" + q(kN) + ",\"ct\":" + q(kCt) + "}", "ok v=1 n=24 ct=16"},
        // Any key order, unknown keys skipped, surrounding white space.
        ReadCase{" {\"ct\":" + q(kCt) + ",\"n\":" + q(kN) + ",\"x\":[1,{\"v\":2}],\"v\":0}\n",
                 "ok v=0 n=24 ct=16"},
        ReadCase{"[255," + q(kN) + "," + q(kCt) + "]", "ok v=255 n=24 ct=16"},
        // Escapes are resolved before decoding.
        ReadCase{"{\"v\":1,\"n\":" + q(kN) + ",\"ct\":\"AAAAAAAAAAAAAAAAAAAAAA\\u003d=\"}",
                 "ok v=1 n=24 ct=16"},
        // Wrong nonce lengths parse; opening refuses them.
        ReadCase{"{\"v\":1,\"n\":\"\",\"ct\":\"\"}", "ok v=1 n=0 ct=0"},
        ReadCase{"{\"v\":1,\"n\":" + q(kN) + ",\"ct\":" + q(kCt) + "}{}",
                 kErr + "trailing characters at line 1 column 79"},
        ReadCase{"{\"v\":256,\"n\":" + q(kN) + ",\"ct\":" + q(kCt) + "}",
                 kErr + "invalid value: integer `256`, expected u8 at line 1 column 8"},
        ReadCase{"{\"v\":-1,\"n\":" + q(kN) + ",\"ct\":" + q(kCt) + "}",
                 kErr + "invalid value: integer `-1`, expected u8 at line 1 column 7"},
        ReadCase{"{\"v\":1.0}", kErr + "invalid type: floating point `1.0`, expected u8 at line 1 column 8"},
        ReadCase{"{\"v\":\"1\"}", kErr + "invalid type: string \"1\", expected u8 at line 1 column 8"},
        ReadCase{"{\"v\":1,\"n\":5}", kErr + "invalid type: integer `5`, expected a string at line 1 column 12"},
        ReadCase{"{\"v\":1,\"n\":" + q(kN) + "}", kErr + "missing field `ct` at line 1 column 46"},
        ReadCase{"{\"v\":1,\"v\":2}", kErr + "duplicate field `v` at line 1 column 10"},
        ReadCase{"[1," + q(kN) + "]", kErr + "invalid length 2, expected struct SealedBlob with 3 elements at line 1 column 38"},
        ReadCase{"[1," + q(kN) + "," + q(kCt) + ",5]", kErr + "trailing characters at line 1 column 66"},
        ReadCase{"{\"v\":1,\"n\":\"QQ=A\",\"ct\":" + q(kCt) + "}",
                 kErr + "invalid base64: invalid symbol at 2 at line 1 column 17"},
        ReadCase{"{\"v\":1,\"n\":" + q(kN) + ",\"ct\":\"QUJ\"}",
                 kErr + "invalid base64: invalid length at 0 at line 1 column 57"},
        // In the array form the reader has looked past the comma.
        ReadCase{"[1,\"QR==\"," + q(kCt) + "]",
                 kErr + "invalid base64: non-zero trailing bits at 1 at line 1 column 10"},
        ReadCase{"\"v\"", kErr + "invalid type: string \"v\", expected struct SealedBlob at line 1 column 3"},
        ReadCase{"not json", kErr + "expected ident at line 1 column 2"},
        ReadCase{"?", kErr + "expected value at line 1 column 1"},
        ReadCase{"", kErr + "EOF while parsing a value at line 1 column 0"},
        ReadCase{"{\"v\":1,\n\"n\":7}", kErr + "invalid type: integer `7`, expected a string at line 2 column 5"}));

}  // namespace
}  // namespace tessary::vault
