/*
 * Checks verify_update_manifest on a signed manifest text: the signature must cover the exact
 * bytes, the text must be canonical JSON, and the decoded manifest must have the expected shape,
 * types and values. A fixture signs each text with TestSigner, whose public half is the built-in
 * key, so most cases test the content rules apart from the signature. Variants are made by
 * replacing one unique piece of a valid canonical manifest, and every refusal is expected to give
 * the same signature-invalid error with no diagnostics.
 */
#include "update/verify_manifest.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "update/builtin_key.h"

namespace tessary::update {
namespace {

// Sixty-four lower-case hex digits, the form a SHA-256 digest must take here.
const std::string kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A canonical, valid manifest; cases below change one piece of it.
const std::string kManifest =
    R"({"artifacts":[{"platform":"linux","sha256":")" + kSha +
    R"(","size":1024,"url":"https://updates.example/tessary-1.2.0.tar.xz"},)"
    R"({"platform":"windows","sha256":")" + kSha +
    R"(","size":2048,"url":"https://updates.example/tessary-1.2.0.zip"}],)"
    R"("channel":"stable","emergency":false,"format_version":1,"notes":"Fixes.",)"
    R"("product":"tessary","released_at":1700000000,"version":"1.2.0"})";

// `text` with its only occurrence of `from` replaced by `to`.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  // Both expectations fail the test when from is absent or appears twice; when it is absent the
  // text is returned unchanged.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  std::string out = text;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

class VerifyManifest : public ::testing::Test {
 protected:
  // Signing exactly the bytes given means any refusal comes from the content, not the signature.
  Result<UpdateManifest> verify_signed(const std::string& text) {
    return verify(text, signer_.sign_b64(text));
  }
  Result<UpdateManifest> verify(const std::string& text, const std::string& signature) {
    // The built-in key is decoded again on each call; a decoding failure is returned as the
    // result.
    auto key = UpdateVerifyingKey::from_base64(kUpdateVerificationKeyBase64);
    if (!key.ok()) return key.error();
    return verify_update_manifest(SignedManifest{text, signature}, *key);
  }

  testing::TestSigner signer_;
};

TEST_F(VerifyManifest, AcceptsTheCanonicalManifest) {
  auto manifest = verify_signed(kManifest);
  ASSERT_TRUE(manifest.ok());
  EXPECT_EQ(manifest->format_version, 1u);
  EXPECT_EQ(manifest->product, "tessary");
  EXPECT_EQ(manifest->channel, UpdateChannel::Stable);
  EXPECT_EQ(manifest->version, "1.2.0");
  EXPECT_EQ(manifest->released_at, 1700000000);
  EXPECT_FALSE(manifest->emergency);
  EXPECT_EQ(manifest->notes, "Fixes.");
  ASSERT_EQ(manifest->artifacts.size(), 2u);
  EXPECT_EQ(manifest->artifacts[1].platform, "windows");
  EXPECT_EQ(manifest->artifacts[1].url, "https://updates.example/tessary-1.2.0.zip");
  EXPECT_EQ(manifest->artifacts[1].sha256, kSha);
  EXPECT_EQ(manifest->artifacts[1].size, 2048u);
}

TEST_F(VerifyManifest, ArrayFormReadsLikeTheObjectForm) {
  // The array form lists the fields by position: format version, product, channel, version,
  // release time, emergency, artifacts as platform, url, digest and size, then notes.
  const std::string array_form =
      R"([1,"tessary","stable","1.2.0",1700000000,false,[["linux","https://updates.example/tessary-1.2.0.tar.xz",")" +
      kSha + R"(",1024],["windows","https://updates.example/tessary-1.2.0.zip",")" + kSha +
      R"(",2048]],"Fixes."])";
  auto from_array = verify_signed(array_form);
  auto from_object = verify_signed(kManifest);
  ASSERT_TRUE(from_array.ok());
  ASSERT_TRUE(from_object.ok());
  EXPECT_EQ(from_array->version, from_object->version);
  EXPECT_EQ(from_array->notes, from_object->notes);
  ASSERT_EQ(from_array->artifacts.size(), 2u);
  EXPECT_EQ(from_array->artifacts[0].url, from_object->artifacts[0].url);
  EXPECT_EQ(from_array->artifacts[0].size, from_object->artifacts[0].size);

  // The array must have exactly eight elements, so dropping the notes element or adding one after
  // it is refused.
  EXPECT_FALSE(verify_signed(replaced(array_form, R"(,"Fixes."])", "]")).ok());
  EXPECT_FALSE(verify_signed(replaced(array_form, R"(,"Fixes."])", R"(,"Fixes.",null])")).ok());
}

TEST_F(VerifyManifest, ChannelAndNotesForms) {
  // Beta is given here as an object with one key whose value is null, as an alternative to the
  // plain string.
  auto beta = verify_signed(replaced(kManifest, R"("channel":"stable")", R"("channel":{"beta":null})"));
  ASSERT_TRUE(beta.ok());
  EXPECT_EQ(beta->channel, UpdateChannel::Beta);
  auto dev = verify_signed(replaced(kManifest, R"("channel":"stable")", R"("channel":"dev")"));
  ASSERT_TRUE(dev.ok());
  EXPECT_EQ(dev->channel, UpdateChannel::Dev);

  // Removing the notes pair together with its comma keeps the rest canonical; absent and null
  // notes both leave notes without a value.
  auto left_out = verify_signed(replaced(kManifest, R"("notes":"Fixes.",)", ""));
  ASSERT_TRUE(left_out.ok());
  EXPECT_FALSE(left_out->notes.has_value());
  auto null_notes = verify_signed(replaced(kManifest, R"("notes":"Fixes.")", R"("notes":null)"));
  ASSERT_TRUE(null_notes.ok());
  EXPECT_FALSE(null_notes->notes.has_value());
}

// One variant: the piece to replace, its replacement, and whether verification should then
// succeed.
struct ManifestCase {
  const char* name;
  std::string from;  // replaced in the canonical manifest by `to`
  std::string to;
  bool accepted;
};

// Lets gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const ManifestCase& c, std::ostream* os) { *os << c.name; }

class ManifestCases : public VerifyManifest,
                      public ::testing::WithParamInterface<ManifestCase> {};

// Types are strict: a number is not a boolean or a string, format version must fit 32 bits and
// equal 1, and release time must fit a signed 64-bit integer but may be negative.
TEST_P(ManifestCases, SignedVariant) {
  const ManifestCase& c = GetParam();
  // The variant is signed after editing, so its signature is valid and only the content rules
  // apply.
  auto result = verify_signed(replaced(kManifest, c.from, c.to));
  EXPECT_EQ(result.ok(), c.accepted);
  if (!result.ok()) {
    EXPECT_EQ(result.error().code, ErrorCode::UpdateSignatureInvalid);
    EXPECT_EQ(result.error().message, "This update could not be verified and was not installed.");
    EXPECT_TRUE(result.error().diagnostics.empty());
  }
}

// Pieces that occur once in the manifest; the digest appears twice, so the linux platform is
// included to pick one.
const std::string kNotes = R"("notes":"Fixes.")";
const std::string kLinuxSha = R"("platform":"linux","sha256":")" + kSha + "\"";

INSTANTIATE_TEST_SUITE_P(
    Variants, ManifestCases,
    ::testing::Values(
        // Canonical text only.
        ManifestCase{"final_line_feed", R"("version":"1.2.0"})", "\"version\":\"1.2.0\"}\n", false},
        ManifestCase{"leading_blank", R"({"artifacts")", R"( {"artifacts")", false},
        ManifestCase{"blank_after_colon", R"("emergency":false)", R"("emergency": false)", false},
        ManifestCase{"keys_out_of_order", R"("emergency":false,"format_version":1)",
                     R"("format_version":1,"emergency":false)", false},
        ManifestCase{"repeated_equal_key", R"("product":"tessary")",
                     R"("product":"tessary","product":"tessary")", false},
        ManifestCase{"escaped_solidus", kNotes, R"("notes":"a\/b")", false},
        ManifestCase{"plain_solidus", kNotes, R"("notes":"a/b")", true},
        ManifestCase{"escaped_e_acute", kNotes, R"("notes":"caf\u00e9")", false},
        ManifestCase{"plain_e_acute", kNotes, "\"notes\":\"caf\xC3\xA9\"", true},
        ManifestCase{"upper_case_control_escape", kNotes, R"("notes":"\u001F")", false},
        ManifestCase{"lower_case_control_escape", kNotes, R"("notes":"\u001f")", true},
        ManifestCase{"short_escapes", kNotes, R"("notes":"\"\\\b\t\n\f\r")", true},
        ManifestCase{"escaped_line_feed_as_u", kNotes, R"("notes":"\u000a")", false},
        ManifestCase{"delete_character", kNotes, "\"notes\":\"\x7F\"", true},
        ManifestCase{"fraction_in_integer", R"("released_at":1700000000)",
                     R"("released_at":1700000000.0)", false},
        ManifestCase{"exponent_in_integer", R"("released_at":1700000000)", R"("released_at":17e8)",
                     false},
        ManifestCase{"nested_too_deep", kNotes,
                     R"("notes":)" + std::string(127, '[') + std::string(127, ']'), false},
        // Shape and types.
        ManifestCase{"key_outside_table", kNotes, R"("note":"Fixes.")", false},
        ManifestCase{"extra_key", kNotes, R"("notes":"Fixes.","other":1)", false},
        ManifestCase{"missing_emergency", R"("emergency":false,)", "", false},
        ManifestCase{"channel_capital", R"("channel":"stable")", R"("channel":"Stable")", false},
        ManifestCase{"channel_unknown", R"("channel":"stable")", R"("channel":"nightly")", false},
        ManifestCase{"channel_object_with_value", R"("channel":"stable")",
                     R"("channel":{"beta":1})", false},
        ManifestCase{"channel_object_two_keys", R"("channel":"stable")",
                     R"("channel":{"beta":null,"dev":null})", false},
        ManifestCase{"format_version_negative", R"("format_version":1)", R"("format_version":-1)",
                     false},
        ManifestCase{"format_version_beyond_32_bits", R"("format_version":1)",
                     R"("format_version":4294967297)", false},
        ManifestCase{"released_at_negative", R"("released_at":1700000000)", R"("released_at":-5)",
                     true},
        ManifestCase{"released_at_beyond_64_bits", R"("released_at":1700000000)",
                     R"("released_at":9223372036854775808)", false},
        ManifestCase{"emergency_number", R"("emergency":false)", R"("emergency":0)", false},
        ManifestCase{"notes_number", kNotes, R"("notes":1)", false},
        ManifestCase{"product_number", R"("product":"tessary")", R"("product":1)", false},
        ManifestCase{"artifact_number", R"("artifacts":[)", R"("artifacts":[1,)", false},
        ManifestCase{"size_negative", R"("size":1024)", R"("size":-1024)", false},
        ManifestCase{"artifact_extra_key", R"("size":1024,)", R"("size":1024,"tag":"x",)", false},
        ManifestCase{"artifact_missing_key", R"("size":1024,)", "", false},
        // Content.
        ManifestCase{"format_version_2", R"("format_version":1)", R"("format_version":2)", false},
        ManifestCase{"product_case", R"("product":"tessary")", R"("product":"Tessary")", false},
        ManifestCase{"version_leading_v", R"("version":"1.2.0")", R"("version":"v1.2.0")", false},
        ManifestCase{"version_two_numbers", R"("version":"1.2.0")", R"("version":"1.2")", false},
        ManifestCase{"version_pre_release", R"("version":"1.2.0")", R"("version":"1.2.0-rc.1+b7")",
                     true},
        ManifestCase{"http_address", R"(https://updates.example/tessary-1.2.0.zip)",
                     R"(http://updates.example/tessary-1.2.0.zip)", false},
        ManifestCase{"address_without_host", R"(https://updates.example/tessary-1.2.0.zip)",
                     R"(https://)", false},
        ManifestCase{"relative_address", R"(https://updates.example/tessary-1.2.0.zip)",
                     R"(/tessary-1.2.0.zip)", false},
        ManifestCase{"scheme_in_capitals", R"(https://updates.example/tessary-1.2.0.zip)",
                     R"(HTTPS://updates.example/tessary-1.2.0.zip)", true},
        ManifestCase{"sha256_upper_case", kLinuxSha,
                     R"("platform":"linux","sha256":")" + std::string(64, 'A') + "\"", false},
        ManifestCase{"sha256_63_digits", kLinuxSha,
                     R"("platform":"linux","sha256":")" + kSha.substr(1) + "\"", false},
        ManifestCase{"sha256_not_hex", kLinuxSha,
                     R"("platform":"linux","sha256":")" + kSha.substr(1) + "g\"", false},
        ManifestCase{"size_zero", R"("size":1024)", R"("size":0)", false},
        ManifestCase{"platform_blank", R"("platform":"linux")", R"("platform":"   ")", false},
        ManifestCase{"platform_unicode_blank", R"("platform":"linux")",
                     "\"platform\":\"\xE3\x80\x80\\t\"", false},
        ManifestCase{"platform_padded", R"("platform":"linux")", R"("platform":" linux ")", true}),
    [](const ::testing::TestParamInfo<ManifestCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(VerifyManifest, SignatureMustCoverTheExactBytes) {
  // The signature stays that of the untouched text, so editing a single digit must be caught.
  const std::string signature = signer_.sign_b64(kManifest);
  ASSERT_TRUE(verify(kManifest, signature).ok());
  std::string tampered = replaced(kManifest, R"("size":2048)", R"("size":2049)");
  auto result = verify(tampered, signature);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ErrorCode::UpdateSignatureInvalid);
  // An invalid manifest under a bad signature gives the same error.
  auto garbage = verify("not json", signature);
  ASSERT_FALSE(garbage.ok());
  // Text that is not JSON at all fails with the same message and no diagnostics, so the error does
  // not tell a bad signature from bad content.
  EXPECT_EQ(garbage.error().message, result.error().message);
  EXPECT_TRUE(garbage.error().diagnostics.empty());
}

TEST_F(VerifyManifest, RefusesAnEmptyArtifactList) {
  // The tail from the channel key on is kept, so the text stays canonical and only the artifact
  // list is emptied.
  std::string empty = "{\"artifacts\":[]," + kManifest.substr(kManifest.find("\"channel\""));
  EXPECT_FALSE(verify_signed(empty).ok());
}

TEST_F(VerifyManifest, SignedButNotAManifest) {
  // Each text is signed yet fails: empty, a bare null, an empty object or array, a string, two
  // JSON values in a row, and a byte that is not valid UTF-8.
  for (const char* text : {"", "null", "{}", "[]", "\"x\"", "{\"a\":1} {}", "\xFF"}) {
    auto result = verify_signed(text);
    ASSERT_FALSE(result.ok()) << text;
    EXPECT_EQ(result.error().code, ErrorCode::UpdateSignatureInvalid);
  }
}

}  // namespace
}  // namespace tessary::update
