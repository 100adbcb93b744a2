/*
 * Tests key envelopes, which seal a 32-byte master key under a key-encryption key, with the vault
 * id and envelope type as associated data. A raw-key envelope is made and opened with a given key.
 * A passphrase envelope also stores KDF parameters and a salt, and unlock_envelope derives the key
 * from the passphrase before opening. The tests check which mismatches are refused and with which
 * message, the order of the checks, the JSON layout written, the type names and the timestamp
 * format.
 */
#include "vault/key_envelope.h"

#include <gtest/gtest.h>

#include <regex>

#include "common/base64.h"
#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

using testing::counting_key;

// Reduces a result to "ok" or its error message, so each expectation compares one string.
std::string failure(const CryptoResult<Key32>& r) { return r.ok() ? "ok" : r.error().message(); }

// The single message for a failed tag, whether the key, the vault id or the envelope type differs.
const std::string kDecryption = "decryption failed: wrong key or tampered data";

class RawKeyEnvelope : public ::testing::Test {
 protected:
  // Makes an OsCredential envelope for vault "p1" before each test; the assertion ends the test at
  // once if creation fails.
  void SetUp() override {
    auto e = create_envelope("p1", EnvelopeType::OsCredential, master_, kek_);
    ASSERT_TRUE(e.ok());
    envelope_ = *e;
  }
  Key32 master_ = counting_key(100);
  Key32 kek_ = counting_key(1);
  KeyEnvelope envelope_;
};

TEST_F(RawKeyEnvelope, HasNoKdfNorSaltAndOpensWithTheKey) {
  EXPECT_EQ(envelope_.envelope_type, EnvelopeType::OsCredential);
  EXPECT_EQ(envelope_.version, 1u);
  EXPECT_FALSE(envelope_.kdf.has_value());
  EXPECT_TRUE(envelope_.salt.empty());
  // A 32-byte master key seals to 48 bytes, so sealing adds 16 bytes.
  EXPECT_EQ(envelope_.sealed.ct.size(), 48u);
  // A lower-case version-4 UUID: the third group starts with 4 and the fourth with one of 8, 9, a
  // or b.
  EXPECT_TRUE(std::regex_match(
      envelope_.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  auto opened = open_envelope(envelope_, "p1", kek_);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->equals(master_));
}

TEST_F(RawKeyEnvelope, RefusesWrongKeyVaultOrType) {
  EXPECT_EQ(failure(open_envelope(envelope_, "p1", counting_key(2))), kDecryption);
  EXPECT_EQ(failure(open_envelope(envelope_, "p2", kek_)), kDecryption);
  KeyEnvelope retyped = envelope_;
  // Only the type changes here, yet opening fails at the tag, because the type is part of the
  // authenticated data.
  retyped.envelope_type = EnvelopeType::Recovery;
  EXPECT_EQ(failure(open_envelope(retyped, "p1", kek_)), kDecryption);
  KeyEnvelope short_nonce = envelope_;
  // A nonce one byte short is reported as a format error, not as a failed tag.
  short_nonce.sealed.n.pop_back();
  EXPECT_EQ(failure(open_envelope(short_nonce, "p1", kek_)),
            "invalid crypto data format: bad nonce length");
  // Without KDF parameters it cannot be unlocked with a passphrase.
  EXPECT_EQ(failure(unlock_envelope(envelope_, "p1", "pw")),
            "invalid crypto data format: envelope missing KDF params");
}

TEST(KeyEnvelope, SealedKeyOfTheWrongLengthIsRefusedAfterAuthentication) {
  Key32 kek = counting_key(1);
  // The associated data names vault "p1" and a device envelope, matching the envelope's type, so
  // under the right key the tag passes.
  Bytes ad = build_associated_data({{"vault", "p1"}, {"envelope", "device"}});
  // Lengths of zero and one either side of 32: each passes authentication and is then refused by
  // the master-key length check.
  for (std::size_t size : {0u, 31u, 33u}) {
    KeyEnvelope e;
    e.envelope_type = EnvelopeType::Device;
    auto sealed = seal(kek, ad, Bytes(size, 7));
    ASSERT_TRUE(sealed.ok());
    e.sealed = *sealed;
    EXPECT_EQ(failure(open_envelope(e, "p1", kek)), "invalid crypto data format: master key length")
        << size;
    // Under the wrong key the tag check comes first.
    EXPECT_EQ(failure(open_envelope(e, "p1", counting_key(2))), kDecryption);
  }
}

class PassphraseEnvelope : public ::testing::Test {
 protected:
  void SetUp() override {
    // floor_kdf_params is the smallest parameter set the guard accepts, so each SetUp still runs a
    // real derivation.
    auto e = create_passphrase_envelope("p1", EnvelopeType::Passphrase, master_, "hunter2",
                                        floor_kdf_params());
    ASSERT_TRUE(e.ok());
    envelope_ = *e;
  }
  Key32 master_ = counting_key(50);
  KeyEnvelope envelope_;
};

TEST_F(PassphraseEnvelope, CarriesParametersAndSaltAndUnlocks) {
  ASSERT_TRUE(envelope_.kdf.has_value());
  EXPECT_EQ(*envelope_.kdf, floor_kdf_params());
  // A 32-byte salt, well above the 15 bytes at which the guard refuses.
  EXPECT_EQ(envelope_.salt.size(), 32u);
  auto opened = unlock_envelope(envelope_, "p1", "hunter2");
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->equals(master_));
  EXPECT_EQ(failure(unlock_envelope(envelope_, "p1", "hunter3")), kDecryption);
  // An empty passphrase still derives a key and fails only at the tag.
  EXPECT_EQ(failure(unlock_envelope(envelope_, "p1", "")), kDecryption);
  EXPECT_EQ(failure(unlock_envelope(envelope_, "p2", "hunter2")), kDecryption);
}

// Unlocking passes the stored salt and parameters through the same guard as creation, so a changed
// envelope is refused with the guard's message before any derivation.
TEST_F(PassphraseEnvelope, StoredParametersAreCheckedAtUnlock) {
  KeyEnvelope cut = envelope_;
  cut.salt.resize(15);
  EXPECT_EQ(failure(unlock_envelope(cut, "p1", "hunter2")), "invalid parameter: salt too short");
  KeyEnvelope weak = envelope_;
  weak.kdf->m_cost_kib = 8191;
  EXPECT_EQ(failure(unlock_envelope(weak, "p1", "hunter2")),
            "invalid parameter: argon2 memory cost below safe floor (8 MiB)");
  KeyEnvelope renamed = envelope_;
  renamed.kdf->algorithm = "Argon2id";
  EXPECT_EQ(failure(unlock_envelope(renamed, "p1", "hunter2")),
            "invalid parameter: unsupported KDF: Argon2id");
  KeyEnvelope retyped = envelope_;
  retyped.envelope_type = EnvelopeType::Recovery;
  // A changed type passes the guard and fails only at the tag.
  EXPECT_EQ(failure(unlock_envelope(retyped, "p1", "hunter2")), kDecryption);
  // The envelope type is not compared with the kind of secret.
  KeyEnvelope as_device = envelope_;
  EXPECT_TRUE(unlock_envelope(as_device, "p1", "hunter2").ok());
}

TEST(KeyEnvelope, RefusesParametersBeforeDerivingAnything) {
  Key32 master = counting_key(3);
  // 1048577 KiB is 1 KiB over the 1 GiB ceiling (1048576 KiB), so the guard refuses it before any
  // derivation runs.
  KdfParams huge{"argon2id", 1, 1048577, 1, 1};
  auto r = create_passphrase_envelope("p1", EnvelopeType::Passphrase, master, "pw", huge);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), "invalid parameter: argon2 memory cost above safe ceiling (1 GiB)");
}

// Fields are written in the order id, envelope_type, version, kdf, salt, sealed, created_at, with
// bytes as base64 and the sealed blob as v, n, ct.
TEST(KeyEnvelope, WritesTheStoredLayout) {
  KeyEnvelope e;
  e.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  e.envelope_type = EnvelopeType::Passphrase;
  e.kdf = KdfParams{};
  e.salt = Bytes(32, 0);
  e.sealed.n = Bytes(24, 0);
  e.sealed.ct = Bytes(48, 0);
  e.created_at = "2024-05-01T09:03:07.5Z";
  EXPECT_EQ(e.to_json(),
            "{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"envelope_type\":\"passphrase\","
            "\"version\":1,\"kdf\":{\"algorithm\":\"argon2id\",\"version\":1,\"m_cost_kib\":131072,"
            "\"t_cost\":3,\"parallelism\":4},\"salt\":\"" +
                encode_base64(e.salt) + "\",\"sealed\":{\"v\":1,\"n\":\"" + encode_base64(e.sealed.n) +
                "\",\"ct\":\"" + encode_base64(e.sealed.ct) +
                "\"},\"created_at\":\"2024-05-01T09:03:07.5Z\"}");
  e.envelope_type = EnvelopeType::OsCredential;
  // A raw-key envelope still writes both keys: kdf as null and salt as an empty string.
  e.kdf.reset();
  e.salt.clear();
  std::string raw = e.to_json();
  EXPECT_NE(raw.find("\"envelope_type\":\"os_credential\",\"version\":1,\"kdf\":null,\"salt\":\"\","),
            std::string::npos);
}

TEST(KeyEnvelope, NamesItsTypes) {
  // Listed in enum order 0 to 4. Names are lower-case with underscores, and a capitalised name is
  // not matched.
  const char* names[] = {"passphrase", "os_credential", "recovery", "device", "emergency"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(envelope_type_name(static_cast<EnvelopeType>(i)), names[i]);
    EXPECT_EQ(envelope_type_from_name(names[i]), static_cast<EnvelopeType>(i));
  }
  EXPECT_FALSE(envelope_type_from_name("Passphrase").has_value());
}

TEST(KeyEnvelope, CreatedAtIsUtcRfc3339) {
  // UTC with a trailing Z. Fractional seconds are optional and, when present, end in a non-zero
  // digit, so trailing zeros are dropped.
  std::string now = now_rfc3339();
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d*[1-9])?Z)")))
      << now;
}

}  // namespace
}  // namespace tessary::vault
