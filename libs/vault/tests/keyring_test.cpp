/*
 * Tests the keyring layer over envelopes and sealing: creating and opening keyrings by passphrase
 * or raw key, sealing and opening records by store and record id, URL hashes, wiping, and how
 * failures become a CoreError. A wrong passphrase, a wrong key and an unauthentic record each map
 * to a fixed message with Critical severity, no retry and no diagnostics. Other failures carry a
 * redacted cause in diagnostics. The Keyrings fixture creates its two keyrings once per suite and
 * shares them through static pointers.
 */
#include "vault/keyring.h"

#include <gtest/gtest.h>

#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

using testing::counting_key;

const std::string kProfile = "3f2b8c1e-5a4d-4e6f-9b7a-1c2d3e4f5a6b";
// The three messages that hide their cause; expect_plain_crypto_failure checks that nothing more
// comes with them.
const std::string kWrongPassphrase = "The profile could not be unlocked with that passphrase.";
const std::string kNotOpened = "The profile keyring could not be opened.";
const std::string kNotAuthentic = "A stored record failed authentication and was not decrypted.";

template <class T>
std::string message_of(const Result<T>& r) {
  return r.ok() ? "ok" : r.error().message;
}

// The fixed form of a hidden-cause failure: CryptoFailure, Critical, not retryable, the standard
// advice and empty diagnostics, so the reason for a failed open never reaches the caller.
void expect_plain_crypto_failure(const CoreError& e, const std::string& message) {
  EXPECT_EQ(e.code, ErrorCode::CryptoFailure);
  EXPECT_EQ(e.message, message);
  EXPECT_EQ(e.severity, Severity::Critical);
  EXPECT_FALSE(e.retryable);
  EXPECT_EQ(e.recommended_action,
            "The data could not be decrypted. Check you unlocked the correct profile.");
  EXPECT_TRUE(e.diagnostics.empty());
}

// One passphrase keyring (at the parameter floor) and one raw-key keyring.
class Keyrings : public ::testing::Test {
 protected:
  // Both keyrings are created once for the whole suite. The master keys and envelopes are kept on
  // the heap and deleted in TearDownTestSuite.
  static void SetUpTestSuite() {
    auto p = create_keyring_with_passphrase(kProfile, "open sesame", floor_kdf_params());
    ASSERT_TRUE(p.ok());
    passphrase_master_ = new Key32(p->keyring.master_key().clone());
    passphrase_envelope_ = new KeyEnvelope(p->envelope);
    auto r = create_keyring_with_kek(kProfile, counting_key(1));
    ASSERT_TRUE(r.ok());
    raw_master_ = new Key32(r->keyring.master_key().clone());
    raw_envelope_ = new KeyEnvelope(r->envelope);
  }
  static void TearDownTestSuite() {
    delete passphrase_master_;
    delete passphrase_envelope_;
    delete raw_master_;
    delete raw_envelope_;
  }
  static Key32* passphrase_master_;
  static KeyEnvelope* passphrase_envelope_;
  static Key32* raw_master_;
  static KeyEnvelope* raw_envelope_;
};
Key32* Keyrings::passphrase_master_ = nullptr;
KeyEnvelope* Keyrings::passphrase_envelope_ = nullptr;
Key32* Keyrings::raw_master_ = nullptr;
KeyEnvelope* Keyrings::raw_envelope_ = nullptr;

TEST_F(Keyrings, CreationMakesTheRightEnvelopes) {
  EXPECT_EQ(passphrase_envelope_->envelope_type, EnvelopeType::Passphrase);
  EXPECT_EQ(passphrase_envelope_->kdf, floor_kdf_params());
  EXPECT_EQ(raw_envelope_->envelope_type, EnvelopeType::OsCredential);
  EXPECT_FALSE(raw_envelope_->kdf.has_value());
  // Two keyrings created separately get different master keys.
  EXPECT_FALSE(passphrase_master_->equals(*raw_master_));
}

TEST_F(Keyrings, PassphraseKeyringOpensOnlyWithItsPassphraseAndProfile) {
  auto opened = open_keyring_with_passphrase(kProfile, *passphrase_envelope_, "open sesame");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened->profile_id(), kProfile);
  EXPECT_TRUE(opened->master_key().equals(*passphrase_master_));

  // Near misses (a changed case, empty, a trailing space) all fail with the same hidden-cause
  // error.
  for (std::string_view wrong : {"open sesamE", "", "open sesame "}) {
    auto r = open_keyring_with_passphrase(kProfile, *passphrase_envelope_, wrong);
    ASSERT_FALSE(r.ok());
    expect_plain_crypto_failure(r.error(), kWrongPassphrase);
  }
  // Another profile id fails like a wrong passphrase, since the profile takes part in opening.
  EXPECT_EQ(message_of(open_keyring_with_passphrase("another", *passphrase_envelope_, "open sesame")),
            kWrongPassphrase);
  // The passphrase envelope opened as a raw-key one.
  EXPECT_EQ(message_of(open_keyring_with_kek(kProfile, *passphrase_envelope_, counting_key(1))),
            kNotOpened);
}

TEST_F(Keyrings, RawKeyKeyringOpensOnlyWithItsKey) {
  auto opened = open_keyring_with_kek(kProfile, *raw_envelope_, counting_key(1));
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->master_key().equals(*raw_master_));
  auto wrong = open_keyring_with_kek(kProfile, *raw_envelope_, counting_key(2));
  ASSERT_FALSE(wrong.ok());
  expect_plain_crypto_failure(wrong.error(), kNotOpened);
  // Under another profile the raw-key open gives kNotOpened: the message depends on which open
  // function was called, not on what was wrong.
  EXPECT_EQ(message_of(open_keyring_with_kek("another", *raw_envelope_, counting_key(1))), kNotOpened);
  // Without KDF parameters the passphrase form cannot open it.
  EXPECT_EQ(message_of(open_keyring_with_passphrase(kProfile, *raw_envelope_, "")), kWrongPassphrase);
}

TEST_F(Keyrings, PassphraseEnvelopeOutsideTheLimitsNeverOpens) {
  KeyEnvelope weak = *passphrase_envelope_;
  // t_cost 0 is below the guard's floor. At open time even this parameter fault reads as a wrong
  // passphrase, with no cause given.
  weak.kdf->t_cost = 0;
  auto r = open_keyring_with_passphrase(kProfile, weak, "open sesame");
  ASSERT_FALSE(r.ok());
  expect_plain_crypto_failure(r.error(), kWrongPassphrase);
}

TEST(KeyringCreation, FailureBecomesCryptoFailureWithRedactedCause) {
  // Parallelism 17 is above the guard's ceiling. A failure at creation becomes the generic crypto
  // message, with its cause in diagnostics.
  KdfParams bad{"argon2id", 1, 8192, 1, 17};
  auto r = create_keyring_with_passphrase(kProfile, "pw", bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::CryptoFailure);
  EXPECT_EQ(r.error().message, "A cryptographic operation failed.");
  // "invalid parameter: argon2 cost above safe ceiling" is short enough to show.
  EXPECT_EQ(r.error().diagnostics.at("cause"), "invalid parameter: argon2 cost above safe ceiling");
}

class Records : public ::testing::Test {
 protected:
  // A keyring built directly from a profile id and a master key, with no envelope.
  UnlockedKeyring keyring_{kProfile, counting_key(40)};
};

TEST_F(Records, SealAndOpenUnderTheirStoreAndRecord) {
  auto sealed = keyring_.seal_record(StoreKind::History, "visit-1", "{\"url\":\"https://a.example\"}");
  ASSERT_TRUE(sealed.ok());
  // The sealed text is a sealed blob's JSON, starting with version 1 and the nonce.
  EXPECT_TRUE(sealed->starts_with("{\"v\":1,\"n\":\""));
  auto opened = keyring_.open_record(StoreKind::History, "visit-1", *sealed);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(*opened, "{\"url\":\"https://a.example\"}");

  // Sealed under the history store key with the record's associated data.
  auto blob = SealedBlob::from_json(*sealed);
  ASSERT_TRUE(blob.ok());
  // The associated data binds app, profile, store name and record id, which is why a record moved
  // to another store, id or profile does not open.
  Bytes ad = build_associated_data(
      {{"app", "tessary"}, {"profile", kProfile}, {"store", "history"}, {"record", "visit-1"}});
  auto direct = open_sealed(keyring_.derive_store_key(StoreKind::History), ad, *blob);
  ASSERT_TRUE(direct.ok());
  EXPECT_EQ(testing::text_of(*direct), *opened);

  // An empty plaintext seals and opens.
  auto empty = keyring_.seal_record(StoreKind::Settings, "profile/display-name", "");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(message_of(keyring_.open_record(StoreKind::Settings, "profile/display-name", *empty)), "ok");
}

TEST_F(Records, MovedRecordsDoNotOpen) {
  auto sealed = keyring_.seal_record(StoreKind::Bookmarks, "b1", "bookmark");
  ASSERT_TRUE(sealed.ok());
  // The same master key under another profile, and the same profile under another key.
  UnlockedKeyring other_profile("another", counting_key(40));
  UnlockedKeyring other_key(kProfile, counting_key(41));
  std::vector<Result<std::string>> attempts;
  attempts.push_back(keyring_.open_record(StoreKind::History, "b1", *sealed));
  attempts.push_back(keyring_.open_record(StoreKind::Bookmarks, "b2", *sealed));
  attempts.push_back(other_profile.open_record(StoreKind::Bookmarks, "b1", *sealed));
  attempts.push_back(other_key.open_record(StoreKind::Bookmarks, "b1", *sealed));
  for (const auto& r : attempts) {
    ASSERT_FALSE(r.ok());
    expect_plain_crypto_failure(r.error(), kNotAuthentic);
  }
  // A nonce of the wrong length reads the same as a failed tag.
  std::string short_nonce = *sealed;
  // Removing four base64 characters shortens the nonce by three bytes. This also gives the
  // authentication message, so a malformed nonce cannot be told from a bad tag.
  short_nonce.replace(short_nonce.find("\"n\":\"") + 5, 4, "");
  auto r = keyring_.open_record(StoreKind::Bookmarks, "b1", short_nonce);
  ASSERT_FALSE(r.ok());
  expect_plain_crypto_failure(r.error(), kNotAuthentic);
}

TEST_F(Records, UnreadableStoredTextIsACryptoFailureWithItsCause) {
  // Text that is not a sealed blob is a generic crypto failure, not the authentication message,
  // and it keeps its cause.
  auto r = keyring_.open_record(StoreKind::History, "v1", "not json");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, ErrorCode::CryptoFailure);
  // The 80-character cause appears only as its length, while the shorter cause in KeyringCreation
  // appears in full.
  EXPECT_EQ(r.error().message, "A cryptographic operation failed.");
  // "invalid crypto data format: sealed blob parse: expected value at line 1 column 1"
  EXPECT_EQ(r.error().diagnostics.at("cause"), "[redacted len=80]");
}

// Opening into a reused buffer answers what opening anew answers, for the
// form the vault writes and for every other form a stored text may take.
TEST_F(Records, OpeningIntoABufferAgreesWithOpening) {
  // Seals and opens by record id for the history store of this keyring.
  const StoreRecords records(keyring_, StoreKind::History);
  const std::string sealed = *records.seal("r1", R"({"url":"u","title":"t"})");
  // The nonce is the 32 base64 characters after "n":", that is 24 bytes.
  const std::string nonce = sealed.substr(sealed.find("\"n\":\"") + 5, 32);
  const std::string ct = sealed.substr(sealed.find("\"ct\":\"") + 6);
  const auto with = [&](const std::string& head, const std::string& tail) { return head + tail; };
  const std::string compact_tail = ",\"n\":\"" + nonce + "\",\"ct\":\"" + ct;  // ct ends "\"}"
  struct Case {
    const char* name;
    std::string text;
    std::string record_id;
  };
  // The cases cover the written form, a wrong record id, other versions, other JSON spellings, bad
  // nonce and ciphertext lengths, base64 edge cases and non-JSON. Whatever open answers for each,
  // open_into must answer the same.
  const Case cases[] = {
      {"as written", sealed, "r1"},
      {"another record id", sealed, "r2"},
      {"version 0", with("{\"v\":0", compact_tail), "r1"},
      {"version 255", with("{\"v\":255", compact_tail), "r1"},
      {"version 256", with("{\"v\":256", compact_tail), "r1"},
      {"version with a leading zero", with("{\"v\":01", compact_tail), "r1"},
      {"white space", with("{ \"v\":1", compact_tail), "r1"},
      {"keys in another order", "{\"n\":\"" + nonce + "\",\"v\":1,\"ct\":\"" + ct, "r1"},
      {"array form", "[1,\"" + nonce + "\",\"" + ct.substr(0, ct.size() - 1) + "]", "r1"},
      {"short nonce", "{\"v\":1,\"n\":\"AAAA\",\"ct\":\"" + ct, "r1"},
      {"ciphertext shorter than a tag", "{\"v\":1,\"n\":\"" + nonce + "\",\"ct\":\"AAAA\"}", "r1"},
      {"empty ciphertext", "{\"v\":1,\"n\":\"" + nonce + "\",\"ct\":\"\"}", "r1"},
      {"non-zero unused bits", "{\"v\":1,\"n\":\"" + nonce + "\",\"ct\":\"AAB=\"}", "r1"},
      {"padding inside", "{\"v\":1,\"n\":\"" + nonce + "\",\"ct\":\"AA==" + ct, "r1"},
      {"escaped character", "{\"v\":1,\"n\":\"" + nonce + "\",\"ct\":\"\\u0041" + ct.substr(1), "r1"},
      {"not JSON", "not json", "r1"},
      {"trailing text", sealed + "x", "r1"},
  };
  // The buffer starts with other text, so a successful open_into must replace it entirely.
  std::string buffer = "text of an earlier record";
  for (const Case& c : cases) {
    auto opened = records.open(c.record_id, c.text);
    auto into = records.open_into(c.record_id, c.text, buffer);
    ASSERT_EQ(into.ok(), opened.ok()) << c.name;
    if (opened.ok()) {
      EXPECT_EQ(buffer, *opened) << c.name;
      continue;
    }
    EXPECT_EQ(into.error().message, opened.error().message) << c.name;
    EXPECT_EQ(into.error().diagnostics, opened.error().diagnostics) << c.name;
    // After a failure no part of the earlier text may remain in the buffer.
    EXPECT_EQ(buffer.find("earlier"), std::string::npos) << c.name;
  }
}

TEST_F(Records, UrlHashesFollowTheStoreKey) {
  std::string h = keyring_.url_hash(StoreKind::History, "https://a.example/");
  // The member url_hash equals the free function under the keyring's profile and master key. It
  // differs between stores because each store has its own key.
  EXPECT_EQ(h, url_hash(kProfile, keyring_.master_key(), StoreKind::History, "https://a.example/"));
  EXPECT_NE(h, keyring_.url_hash(StoreKind::Bookmarks, "https://a.example/"));
}

TEST_F(Records, WipingTheKeyringZeroesTheMasterKey) {
  // After wipe the master key reads as all zero bytes.
  keyring_.wipe();
  EXPECT_TRUE(keyring_.master_key().is_zero());
}

TEST(CryptoFailure, CarriesTheErrorTextAsCause) {
  // A decryption error wrapped directly gives the generic message and a 36-character correlation
  // id, and keeps the error text whole as its cause.
  CoreError e = crypto_failure_error(CryptoError::decryption());
  EXPECT_EQ(e.code, ErrorCode::CryptoFailure);
  EXPECT_EQ(e.message, "A cryptographic operation failed.");
  EXPECT_EQ(e.recommended_action,
            "The data could not be decrypted. Check you unlocked the correct profile.");
  EXPECT_EQ(e.correlation_id.size(), 36u);
  EXPECT_EQ(e.diagnostics.at("cause"), "decryption failed: wrong key or tampered data");
}

}  // namespace
}  // namespace tessary::vault
