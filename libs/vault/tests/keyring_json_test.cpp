/*
 * Tests the JSON form of a sealed keyring, an object holding one key envelope.
 * SealedKeyring::from_json reports every failure as a CryptoFailure whose "cause" diagnostic is
 * the redacted message of records::read_sealed_keyring, so read_error runs both readers and
 * returns the raw message for exact comparison. It covers round trips from a created keyring, the
 * object and array forms, reordered and unknown keys, UUID spellings, and a table of malformed
 * inputs with their messages and positions.
 */
#include <gtest/gtest.h>

#include <regex>

#include "common/base64.h"
#include "common/redact.h"
#include "vault/keyring.h"
#include "vault/record_fields.h"
#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

using testing::counting_key;

// One profile id for creating and opening, since opening under another profile fails.
const std::string kProfile = "3f2b8c1e-5a4d-4e6f-9b7a-1c2d3e4f5a6b";

// The reader's own message; the keyring error carries it redacted.
std::string read_error(std::string_view text) {
  SealedKeyring keyring;
  auto raw = records::read_sealed_keyring(text, keyring);
  auto r = SealedKeyring::from_json(text);
  // Both readers must agree on success before their messages are compared.
  EXPECT_EQ(raw.ok(), r.ok());
  if (r.ok()) return "ok";
  const CoreError& e = r.error();
  EXPECT_EQ(e.code, ErrorCode::CryptoFailure);
  EXPECT_EQ(e.message, "The stored profile keyring is malformed.");
  EXPECT_EQ(e.diagnostics.size(), 1u);
  // The keyring error has exactly one diagnostic, the reader's text passed through
  // redact_for_diagnostics.
  EXPECT_EQ(e.diagnostics.at("cause"), redact_for_diagnostics(raw.error().to_string()));
  // Returns the unredacted text, so tables can match the reader's exact wording and position.
  return raw.error().to_string();
}

const std::string kId = "\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\"";
// The nonce's 32 base64 characters give 24 bytes, and the padded ciphertext gives 16. Reading
// checks only shape and encoding, not whether the blob decrypts.
const std::string kSealed =
    "\"sealed\":{\"v\":1,\"n\":\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\",\"ct\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}";
const std::string kKdf =
    "\"kdf\":{\"algorithm\":\"argon2id\",\"version\":1,\"m_cost_kib\":8192,\"t_cost\":1,\"parallelism\":1}";
// A 16-byte salt, accepted while reading because reading applies no KDF guard.
const std::string kSalt = "\"salt\":\"AAAAAAAAAAAAAAAAAAAAAA==\"";
const std::string kCreated = "\"created_at\":\"2024-05-01T09:03:07Z\"";

// Wraps the given members as {"envelope":{...}}.
std::string keyring_text(const std::string& members) { return "{\"envelope\":{" + members + "}}"; }

TEST(SealedKeyringJson, WritesTheStoredLayoutAndReadsItBack) {
  auto made = create_keyring_with_passphrase(kProfile, "pw", floor_kdf_params());
  ASSERT_TRUE(made.ok());
  SealedKeyring stored{made->envelope};
  auto text = stored.to_json();
  ASSERT_TRUE(text.ok());
  // Pins the written layout. A 32-byte salt is 43 base64 characters plus one pad, a 24-byte nonce
  // is 32 characters, and 48 bytes of ciphertext are 64 characters. The fields follow in fixed
  // order, and the timestamp is UTC.
  const std::regex layout(
      "\\{\"envelope\":\\{\"id\":\"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\","
      "\"envelope_type\":\"passphrase\",\"version\":1,"
      "\"kdf\":\\{\"algorithm\":\"argon2id\",\"version\":1,\"m_cost_kib\":8192,\"t_cost\":1,"
      "\"parallelism\":1\\},"
      "\"salt\":\"[A-Za-z0-9+/]{43}=\","
      "\"sealed\":\\{\"v\":1,\"n\":\"[A-Za-z0-9+/]{32}\",\"ct\":\"[A-Za-z0-9+/]{64}\"\\},"
      "\"created_at\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z\"\\}\\}");
  EXPECT_TRUE(std::regex_match(*text, layout)) << *text;

  auto back = SealedKeyring::from_json(*text);
  ASSERT_TRUE(back.ok());
  // Reading back gives an equal keyring, and its envelope still unlocks to the created master key.
  EXPECT_EQ(*back, stored);
  auto opened = open_keyring_with_passphrase(kProfile, back->envelope, "pw");
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->master_key().equals(made->keyring.master_key()));

  // The raw-key form takes the same path: it is written with kdf null and an empty salt, read
  // back, and opened with the same key.
  auto raw = create_keyring_with_kek(kProfile, counting_key(5));
  ASSERT_TRUE(raw.ok());
  auto raw_text = SealedKeyring{raw->envelope}.to_json();
  ASSERT_TRUE(raw_text.ok());
  EXPECT_NE(raw_text->find("\"envelope_type\":\"os_credential\",\"version\":1,\"kdf\":null,\"salt\":\"\","),
            std::string::npos);
  auto raw_back = SealedKeyring::from_json(*raw_text);
  ASSERT_TRUE(raw_back.ok());
  EXPECT_TRUE(open_keyring_with_kek(kProfile, raw_back->envelope, counting_key(5)).ok());
}

TEST(SealedKeyringJson, ReadsArraysReorderedKeysAndUnknownKeys) {
  // In array form each struct is an array of its fields in written order. The upper-case id is
  // normalised to lower case, and created_at is taken as any string.
  auto arrays = SealedKeyring::from_json(
      "[[\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"device\",1,"
      "[\"argon2id\",1,8192,1,1],\"AAAAAAAAAAAAAAAAAAAAAA==\","
      "[1,\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\",\"AAAAAAAAAAAAAAAAAAAAAA==\"],\"then\"]]");
  ASSERT_TRUE(arrays.ok());
  const KeyEnvelope& e = arrays->envelope;
  EXPECT_EQ(e.id, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(e.envelope_type, EnvelopeType::Device);
  EXPECT_EQ(e.kdf, floor_kdf_params());
  EXPECT_EQ(e.salt.size(), 16u);
  EXPECT_EQ(e.sealed.ct.size(), 16u);
  EXPECT_EQ(e.created_at, "then");

  // Reverse key order, version 9, envelope_type as an object holding one variant with null, and an
  // unknown key with nested content all read without error.
  EXPECT_EQ(read_error(keyring_text(kCreated + "," + kSealed + "," + kSalt + "," + kKdf +
                                    ",\"version\":9,\"envelope_type\":{\"emergency\":null}," + kId +
                                    ",\"extra\":{\"a\":[1,2]}")),
            "ok");
  // Without "kdf" (the raw-key form) and with "kdf": null.
  const std::string no_kdf = kId + ",\"envelope_type\":\"os_credential\",\"version\":1,\"salt\":\"\"," +
                             kSealed + "," + kCreated;
  EXPECT_EQ(read_error(keyring_text(no_kdf)), "ok");
  EXPECT_EQ(read_error(keyring_text(no_kdf) + " \n x"), "trailing characters at line 2 column 2");
  auto null_kdf = SealedKeyring::from_json(keyring_text(
      kId + ",\"envelope_type\":\"recovery\",\"version\":1,\"kdf\":null,\"salt\":\"\"," + kSealed + "," + kCreated));
  ASSERT_TRUE(null_kdf.ok());
  EXPECT_FALSE(null_kdf->envelope.kdf.has_value());
  // Other UUID spellings are read and normalised.
  auto simple = SealedKeyring::from_json(keyring_text(
      "\"id\":\"0f8fad5bd9cb469fa16570867728950e\",\"envelope_type\":\"passphrase\",\"version\":1," +
      kKdf + "," + kSalt + "," + kSealed + "," + kCreated));
  ASSERT_TRUE(simple.ok());
  EXPECT_EQ(simple->envelope.id, "0f8fad5b-d9cb-469f-a165-70867728950e");
}

// One refused input with the exact message the reader gives for it.
struct Malformed {
  std::string text;
  std::string cause;
};

// Names each case by its text length, so test names carry no JSON characters.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.text.size() << "_bytes"; }

class SealedKeyringMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(SealedKeyringMalformed, IsRefusedWithTheReadersMessage) {
  EXPECT_EQ(read_error(GetParam().text), GetParam().cause) << GetParam().text;
}

// A passphrase envelope body with no salt; the first table case adds sealed and created_at and
// still lacks salt.
const std::string kPassphraseBody = kId + ",\"envelope_type\":\"passphrase\",\"version\":1," + kKdf;

// Reading stops at the first error in reading order, so a bad envelope_type or id is reported
// before any missing field. A missing field is reported at the closing brace of its object, column
// 14 in {"envelope":{}}. 4294967296 is 2^32, one past the u32 range. A simple UUID needs 32
// digits, and group 4 of the hyphenated form needs 12. Array forms must have one element for
// SealedKeyring, seven for KeyEnvelope, five for KdfParams and three for SealedBlob.
INSTANTIATE_TEST_SUITE_P(
    Table, SealedKeyringMalformed,
    ::testing::Values(
        Malformed{keyring_text(kPassphraseBody + "," + kSealed + "," + kCreated),
                  "missing field `salt` at line 1 column 310"},
        Malformed{keyring_text(kId + "," + kId), "duplicate field `id` at line 1 column 61"},
        Malformed{"{\"envelope\":{\"envelope_type\":\"Passphrase\"}}",
                  "unknown variant `Passphrase`, expected one of `passphrase`, `os_credential`, `recovery`, `device`, `emergency` at line 1 column 41"},
        Malformed{"{\"envelope\":{\"envelope_type\":\"cloud\"}}", "unknown variant `cloud`, expected one of `passphrase`, `os_credential`, `recovery`, `device`, `emergency` at line 1 column 36"},
        Malformed{"{\"envelope\":{\"envelope_type\":{\"device\":1}}}",
                  "invalid type: integer `1`, expected unit at line 1 column 40"},
        Malformed{"{\"envelope\":{\"envelope_type\":3}}", "expected value at line 1 column 30"},
        Malformed{"{\"envelope\":{\"version\":4294967296}}",
                  "invalid value: integer `4294967296`, expected u32 at line 1 column 33"},
        Malformed{"{\"envelope\":{\"id\":\"xyz\"}}",
                  "UUID parsing failed: invalid character: expected an optional prefix of `urn:uuid:` "
                  "followed by [0-9a-fA-F-], found `x` at 1 at line 1 column 23"},
        Malformed{"{\"envelope\":{\"id\":\"abc\"}}",
                  "UUID parsing failed: invalid length: expected length 32 for simple format, found 3 "
                  "at line 1 column 23"},
        Malformed{"{\"envelope\":{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950\"}}",
                  "UUID parsing failed: invalid group length in group 4: expected 12, found 11 "
                  "at line 1 column 55"},
        Malformed{"{\"envelope\":{\"salt\":\"AAA\"}}", "invalid base64: invalid length at 0 at line 1 column 26"},
        Malformed{"[]", "invalid length 0, expected struct SealedKeyring with 1 element at line 1 column 2"},
        Malformed{"[[\"0f8fad5b-d9cb-469f-a165-70867728950e\"]]",
                  "invalid length 1, expected struct KeyEnvelope with 7 elements at line 1 column 41"},
        Malformed{"{\"envelope\":{\"kdf\":[\"argon2id\",1,8192,1]}}",
                  "invalid length 4, expected struct KdfParams with 5 elements at line 1 column 40"},
        Malformed{"{\"envelope\":{}}", "missing field `id` at line 1 column 14"},
        Malformed{"{\"envelope\":{\"sealed\":[1]}}",
                  "invalid length 1, expected struct SealedBlob with 3 elements at line 1 column 25"},
        Malformed{"", "EOF while parsing a value at line 1 column 0"}));

}  // namespace
}  // namespace tessary::vault
