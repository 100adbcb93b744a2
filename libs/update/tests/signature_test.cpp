/*
 * Exercises Ed25519 checking through UpdateVerifyingKey::from_base64 and
 * verify_manifest_signature, using published test vectors read from JSON data files, crafted key
 * encodings and signatures made by TestSigner. Hex from the data files is turned into Base64,
 * because both entry points take Base64 text. Every refusal, whether of the key text or of the
 * signature, must produce the same critical, non-retryable error with no diagnostics.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "update/builtin_key.h"
#include "update/verifying_key.h"

namespace tessary::update {
namespace {

using testing::bytes_text;
using testing::from_hex;
using testing::read_json;

// The message is handed over as its raw bytes, while key and signature go through Base64; a
// refused key counts as a failed check.
bool verifies(std::string_view public_key_hex, std::string_view message_hex,
              std::string_view signature_hex) {
  auto key = UpdateVerifyingKey::from_base64(encode_base64(from_hex(public_key_hex)));
  if (!key.ok()) return false;
  return verify_manifest_signature(bytes_text(from_hex(message_hex)),
                                   encode_base64(from_hex(signature_hex)), *key)
      .ok();
}

void expect_update_error(const CoreError& error) {
  EXPECT_EQ(error.code, ErrorCode::UpdateSignatureInvalid);
  EXPECT_EQ(error.message, "This update could not be verified and was not installed.");
  EXPECT_EQ(error.severity, Severity::Critical);
  EXPECT_FALSE(error.retryable);
  EXPECT_EQ(error.recommended_action,
            "Do not install this update. Re-download from the official channel and report the "
            "failure.");
  // The correlation id is checked only for its length of 36 characters.
  EXPECT_EQ(error.correlation_id.size(), 36u);
  EXPECT_TRUE(error.diagnostics.empty());
}

TEST(Ed25519Vectors, Rfc8032SectionSevenOne) {
  json::Value file = read_json("ed25519_rfc8032_7_1.json");
  const json::Array* vectors = file.find("vectors")->if_array();
  ASSERT_NE(vectors, nullptr);
  // The count check keeps a data file with fewer vectors from passing.
  ASSERT_EQ(vectors->size(), 5u);
  for (const json::Value& v : *vectors) {
    EXPECT_TRUE(verifies(*v.find("public_key")->if_string(), *v.find("message")->if_string(),
                         *v.find("signature")->if_string()))
        << *v.find("name")->if_string();
  }
}

TEST(Ed25519Vectors, WycheproofGroupsOneAndTwo) {
  json::Value file = read_json("ed25519_wycheproof_subset.json");
  const std::string& key = *file.find("publicKey")->find("pk")->if_string();
  const json::Array* tests = file.find("tests")->if_array();
  ASSERT_NE(tests, nullptr);
  ASSERT_EQ(tests->size(), 29u);
  for (const json::Value& t : *tests) {
    // Any result text other than valid is expected to fail verification.
    bool expected = *t.find("result")->if_string() == "valid";
    EXPECT_EQ(verifies(key, *t.find("msg")->if_string(), *t.find("sig")->if_string()), expected)
        << "tcId " << *t.find("tcId")->as_u64();
  }
}

// Non-canonical S, a small-order key (which decodes as a key but can verify
// nothing), and a valid signature over other bytes.
TEST(Ed25519Vectors, StrictRefusals) {
  json::Value file = read_json("ed25519_strict_refusals.json");
  const json::Array* vectors = file.find("vectors")->if_array();
  ASSERT_NE(vectors, nullptr);
  ASSERT_EQ(vectors->size(), 3u);
  for (const json::Value& v : *vectors) {
    const std::string& public_key = *v.find("public_key")->if_string();
    // Each key must decode, so these refusals come from verification itself and not from key
    // parsing.
    EXPECT_TRUE(UpdateVerifyingKey::from_base64(encode_base64(from_hex(public_key))).ok());
    EXPECT_FALSE(verifies(public_key, *v.find("message")->if_string(),
                          *v.find("signature")->if_string()))
        << *v.find("name")->if_string();
  }
}

TEST(UpdateVerifyingKey, BuiltInKeyIsThePublicHalfOfTheTestSigner) {
  testing::TestSigner signer;
  // Because the public half matches, signatures made by TestSigner verify under the built-in key
  // in the other tests.
  EXPECT_EQ(signer.public_key_b64(), kUpdateVerificationKeyBase64);
  EXPECT_TRUE(UpdateVerifyingKey::from_base64(kUpdateVerificationKeyBase64).ok());
}

// A 32-byte encoding with `y` as its (little-endian) y coordinate.
std::string point_with_y(std::uint8_t y) {
  // All other bytes are zero, including the top bit of the last byte, which in this encoding holds
  // the sign of x.
  std::vector<std::uint8_t> bytes(32, 0);
  bytes[0] = y;
  return encode_base64(bytes);
}

TEST(UpdateVerifyingKey, DecodesStrictBase64ToACurvePoint) {
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  const std::string good(kUpdateVerificationKeyBase64);
  // Decoding checks only that the bytes name a point on the curve, as the identity and mixed-order
  // cases show. The Base64 must be padded, with no white space and no non-zero bits after the last
  // byte, and must give exactly 32 bytes.
  const Case cases[] = {
      {"built_in", good, true},
      {"identity_decodes", point_with_y(1), true},
      // On the curve but outside the prime-order subgroup: still a point.
      {"mixed_order_point", point_with_y(3), true},
      {"not_on_curve", point_with_y(2), false},
      {"no_padding", good.substr(0, 43), false},
      {"line_break", good.substr(0, 40) + "\n" + good.substr(40), false},
      {"trailing_space", good + " ", false},
      {"non_zero_trailing_bits", good.substr(0, 42) + "t=", false},
      {"31_bytes", encode_base64(std::vector<std::uint8_t>(31, 0)), false},
      {"33_bytes", encode_base64(std::vector<std::uint8_t>(33, 0)), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    auto key = UpdateVerifyingKey::from_base64(c.text);
    EXPECT_EQ(key.ok(), c.accepted) << c.name;
    if (!key.ok()) expect_update_error(key.error());
  }
}

TEST(VerifyManifestSignature, SignatureTextMustBeStrictBase64OfSixtyFourBytes) {
  testing::TestSigner signer;
  auto key = UpdateVerifyingKey::from_base64(kUpdateVerificationKeyBase64);
  ASSERT_TRUE(key.ok());
  const std::string message = "{\"a\":1}";
  const std::string good = signer.sign_b64(message);
  // A 64-byte signature encodes to 88 characters ending in two padding characters, which the first
  // bad text drops.
  ASSERT_EQ(good.size(), 88u);
  ASSERT_EQ(good.substr(86), "==");
  auto raw = decode_base64(good).value();
  // One byte more and one byte less than a real signature, each otherwise well-formed Base64.
  std::vector<std::uint8_t> longer = raw;
  longer.push_back(0);
  std::vector<std::uint8_t> shorter(raw.begin(), raw.end() - 1);

  EXPECT_TRUE(verify_manifest_signature(message, good, *key).ok());
  for (const std::string& bad :
       {good.substr(0, 86), good.substr(0, 44) + "\n" + good.substr(44), good + "\n",
        encode_base64(shorter), encode_base64(longer), signer.sign_b64(message + " ")}) {
    auto result = verify_manifest_signature(message, bad, *key);
    ASSERT_FALSE(result.ok()) << bad;
    expect_update_error(result.error());
  }
}

}  // namespace
}  // namespace tessary::update
