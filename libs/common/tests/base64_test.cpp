/*
 * Tests the base64 encoder and three decoders. The strict decoder returns bytes or an error naming
 * the fault and its offset. The lenient one fills a buffer sized by the caller, tolerates missing
 * or extra padding and leftover bits, and must leave that buffer zeroed on failure. The canonical
 * one must accept only text the strict one reads, giving the same bytes.
 */
#include "common/base64.h"

#include <gtest/gtest.h>

#include <array>

namespace tessary {
namespace {

// Folds both outcomes into one string, so that table rows can expect either bytes or an error such
// as "error: invalid length at 4".
std::string decoded_or_error(std::string_view text) {
  auto r = decode_base64(text);
  if (!r.ok()) return "error: " + r.error().to_string();
  return std::string(r->begin(), r->end());
}

TEST(Base64Encode, PadsTheLastGroup) {
  // RFC 4648 section 10.
  EXPECT_EQ(encode_base64(std::string_view("")), "");
  EXPECT_EQ(encode_base64(std::string_view("f")), "Zg==");
  EXPECT_EQ(encode_base64(std::string_view("fo")), "Zm8=");
  EXPECT_EQ(encode_base64(std::string_view("foo")), "Zm9v");
  EXPECT_EQ(encode_base64(std::string_view("foob")), "Zm9vYg==");
  EXPECT_EQ(encode_base64(std::string_view("fooba")), "Zm9vYmE=");
  EXPECT_EQ(encode_base64(std::string_view("foobar")), "Zm9vYmFy");
  // The bytes 0xfb 0xff 0xbf split into the six-bit groups 62, 63, 62, 63, which are the last two
  // symbols of the alphabet.
  const std::array<std::uint8_t, 3> high = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(encode_base64(high), "+/+/");
}

TEST(Base64Decode, RoundTripsEveryLengthAndByte) {
  std::vector<std::uint8_t> bytes;
  // Lengths run from 0 to 299, each checked before the next push; since 7 is odd, i*7+3 modulo 256
  // takes every byte value over 256 steps.
  for (int i = 0; i < 300; ++i) {
    auto back = decode_base64(encode_base64(bytes));
    ASSERT_TRUE(back.ok()) << i;
    EXPECT_EQ(*back, bytes);
    bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  }
}

struct StrictCase {
  std::string text;
  std::string expected;
};

// gtest prints the parameter through this overload, so a failure names only the text's length,
// such as 8_chars.
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.text.size() << "_chars"; }

class Base64Strict : public ::testing::TestWithParam<StrictCase> {};

TEST_P(Base64Strict, DecodesOrNamesTheFaultAndItsPosition) {
  EXPECT_EQ(decoded_or_error(GetParam().text), GetParam().expected) << GetParam().text;
}

// Each position names the first faulty symbol or group. An incomplete last group reports where it
// starts, excess padding reports its first '=', and nonzero trailing bits report the last data
// symbol, as with R at 1 in "QR==", whose low four bits are not zero.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64Strict,
    ::testing::Values(
        StrictCase{"", ""},
        StrictCase{"QUJD", "ABC"},
        StrictCase{"QUI=", "AB"},
        StrictCase{"QQ==", "A"},
        // A padded group need not be the last one.
        StrictCase{"QQ==QUJD", "AABC"},
        StrictCase{"QUJ", "error: invalid length at 0"},
        StrictCase{"QUJD\n", "error: invalid length at 4"},
        StrictCase{"QUJDQ", "error: invalid length at 4"},
        StrictCase{"Q===", "error: invalid padding length at 1"},
        StrictCase{"====", "error: invalid padding length at 0"},
        StrictCase{"QUJD====", "error: invalid padding length at 4"},
        StrictCase{"QR==", "error: non-zero trailing bits at 1"},
        StrictCase{"QUJ=", "error: non-zero trailing bits at 2"},
        StrictCase{"QQ=A", "error: invalid symbol at 2"},
        StrictCase{"=QQQ", "error: invalid symbol at 0"},
        StrictCase{"QU D", "error: invalid symbol at 2"},
        StrictCase{"QUJDQU\nD", "error: invalid symbol at 6"},
        StrictCase{"QUJ-", "error: invalid symbol at 3"},
        StrictCase{"QUJ_", "error: invalid symbol at 3"},
        StrictCase{"QQ=-", "error: invalid symbol at 3"},
        // The first faulty group decides.
        StrictCase{"QR==QQ=A", "error: non-zero trailing bits at 1"}));

// The buffer starts filled with 0xAA, so a failed decode passes only if it left every byte zero;
// `want` is the exact output size the decoder must fill.
std::string lenient(std::string_view text, std::size_t want) {
  std::vector<std::uint8_t> out(want, 0xAA);
  auto r = decode_base64_lenient(text, out);
  if (!r.ok()) {
    for (auto b : out) {
      if (b != 0) return "error not wiped";
    }
    return r.error() == LenientBase64Error::InvalidSymbol ? "invalid symbol" : "wrong length";
  }
  return std::string(out.begin(), out.end());
}

TEST(Base64Lenient, DropsTrailingPaddingAndLeftoverBits) {
  EXPECT_EQ(lenient("QUJD", 3), "ABC");
  EXPECT_EQ(lenient("QUI", 2), "AB");
  EXPECT_EQ(lenient("QUI=", 2), "AB");
  EXPECT_EQ(lenient("QUI=====", 2), "AB");
  // Non-zero leftover bits and a length that is no multiple of four pass.
  EXPECT_EQ(lenient("QR", 1), "A");
  EXPECT_EQ(lenient("QUJDQ", 3), "ABC");
}

TEST(Base64Lenient, RefusesBadSymbolsBeforeWrongLengths) {
  EXPECT_EQ(lenient("QQ=A", 2), "invalid symbol");
  EXPECT_EQ(lenient("QU D", 3), "invalid symbol");
  // This text is also the wrong length for 32 bytes, so the symbol fault has to be reported first.
  EXPECT_EQ(lenient("QUJD-_", 32), "invalid symbol");
  EXPECT_EQ(lenient("", 32), "wrong length");
  EXPECT_EQ(lenient("QUJD", 2), "wrong length");
  EXPECT_EQ(lenient("QUJD", 4), "wrong length");
}

TEST(Base64Lenient, ReadsAThirtyTwoByteKey) {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 9);
  std::string text = encode_base64(key);
  std::array<std::uint8_t, 32> out{};
  ASSERT_TRUE(decode_base64_lenient(text, out).ok());
  EXPECT_EQ(out, key);
  // Without its padding too.
  text.pop_back();
  out.fill(0);
  ASSERT_TRUE(decode_base64_lenient(text, out).ok());
  EXPECT_EQ(out, key);
}


// The canonical fast road accepts only what the strict decoder reads, and
// reads it to the same bytes.
TEST(Base64Canonical, AcceptsOnlyCanonicalTextAndAgreesWithTheStrictDecoder) {
  struct Case {
    const char* text;
    bool canonical;
  };
  const Case cases[] = {
      {"", true},           {"Zg==", true},      {"Zm8=", true},      {"Zm9v", true},
      {"Zm9vYmFy", true},   {"+/+/", true},      {"Zh==", false},     {"Zm9=", false},
      {"Zg=", false},       {"Zg", false},       {"Zg===", false},    {"Z===", false},
      {"Zg==Zm9v", false},  {"Zm9v Zm9v", false}, {"Zm9-", false},    {"Zm9v\n", false},
      {"=Zm9", false},      {"Zm=v", false},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    auto strict = decode_base64(text);
    // Every output size the text could stand for.
    bool accepted = false;
    // The canonical decoder fills a buffer of fixed size, so each size up to the text length is
    // tried. Any size it accepts must match the strict result; for "Zg==Zm9v" the strict decoder
    // succeeds, yet the canonical reading must refuse it.
    for (std::size_t size = 0; size <= text.size(); ++size) {
      std::vector<std::uint8_t> out(size, 0xAA);
      if (!decode_canonical_base64(text, out)) continue;
      accepted = true;
      ASSERT_TRUE(strict.ok()) << text;
      EXPECT_EQ(out, *strict) << text;
    }
    EXPECT_EQ(accepted, c.canonical) << text;
  }
}

}  // namespace
}  // namespace tessary
