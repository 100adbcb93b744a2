/*
 * Exercises the sealing layer: build_associated_data lays out the bytes that bind a record's
 * identity, seal encrypts a plaintext under a Key32 with those bytes and a nonce it draws itself,
 * and open_sealed reverses it from the resulting SealedBlob. A fixture seals one blob, and each
 * tamper test changes a copy and checks which CryptoError comes back. The remaining tests pin the
 * plaintext limit, a published vector and each error's display text.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/base64.h"
#include "vault/tests/test_util.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {
namespace {

using testing::counting_key;
using testing::from_hex;
using testing::text_of;

// Four pairs in a fixed order; every test that seals and then opens passes the same three strings,
// since opening needs byte-identical associated data.
Bytes record_ad(std::string_view profile, std::string_view store, std::string_view record) {
  return build_associated_data(
      {{"app", "tessary"}, {"profile", profile}, {"store", store}, {"record", record}});
}

TEST(AssociatedData, LaysOutPrefixAndLengthPrefixedPairs) {
  // Worked size: a 9-byte prefix, eight 4-byte lengths (32) and the eight strings (3+7+7+2+5+7+6+2
  // = 39) give 9 + 32 + 39 = 80.
  Bytes ad = record_ad("p1", "history", "r1");
  std::string expected = "qlvault/1";
  auto part = [&](std::string_view s) {
    // One length byte and three zeros equal the 4-byte little-endian form only for strings under
    // 256 bytes, as all eight are here.
    expected.push_back(static_cast<char>(s.size()));
    expected.append(3, '\0');
    expected += s;
  };
  for (std::string_view s : {"app", "tessary", "profile", "p1", "store", "history", "record", "r1"})
    part(s);
  EXPECT_EQ(ad.size(), 80u);
  EXPECT_EQ(text_of(ad), expected);

  // An empty value is a zero length and no bytes; lengths are little-endian.
  std::string long_value(300, 'x');
  Bytes envelope = build_associated_data({{"vault", ""}, {"envelope", long_value}});
  // A 9-byte prefix, 4 + 5 for vault, 4 for the empty value, 4 + 8 for envelope and 4 for the
  // length give 38 bytes; 300 is 0x012c, so the length bytes read 2c 01 00 00.
  std::string head = text_of(envelope).substr(0, 9 + 4 + 5 + 4 + 4 + 8 + 4);
  EXPECT_EQ(head, std::string("qlvault/1") + std::string("\x05\0\0\0", 4) + "vault" +
                      std::string("\0\0\0\0", 4) + std::string("\x08\0\0\0", 4) + "envelope" +
                      std::string("\x2c\x01\0\0", 4));
  EXPECT_EQ(envelope.size(), head.size() + 300);
}

TEST(Seal, RoundTripsAndDrawsAFreshNonceEachTime) {
  Key32 key = Key32::random();
  Bytes ad = record_ad("p1", "history", "r1");
  std::string text = "a visit record";
  auto a = seal(key, ad, as_bytes(text));
  auto b = seal(key, ad, as_bytes(text));
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->v, 1);
  EXPECT_EQ(a->n.size(), kNonceSize);
  EXPECT_EQ(a->ct.size(), text.size() + kTagSize);
  // Sealing the same key, data and text twice gives different nonces and, with them, different
  // ciphertexts.
  EXPECT_NE(a->n, b->n);
  EXPECT_NE(a->ct, b->ct);
  auto opened = open_sealed(key, ad, *a);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(text_of(*opened), text);
}

TEST(Seal, EmptyPlaintextIsATagAlone) {
  Key32 key = Key32::random();
  Bytes ad = record_ad("p1", "settings", "profile/display-name");
  auto blob = seal(key, ad, {});
  ASSERT_TRUE(blob.ok());
  // An empty plaintext leaves only the 16-byte tag; 16 bytes are five full base64 groups plus one
  // byte, hence 24 characters ending in two padding signs.
  EXPECT_EQ(blob->ct.size(), 16u);
  std::string ct64 = encode_base64(blob->ct);
  EXPECT_EQ(ct64.size(), 24u);
  EXPECT_TRUE(ct64.ends_with("=="));
  auto opened = open_sealed(key, ad, *blob);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened->empty());
}

// Every change of key, associated data, nonce or ciphertext is refused alike.
class SealTamper : public ::testing::Test {
 protected:
  void SetUp() override {
    auto sealed = seal(key_, record_ad("p1", "history", "r1"), as_bytes(std::string("payload")));
    ASSERT_TRUE(sealed.ok());
    blob_ = *sealed;
  }
  // Turns an unexpected success into invalid_format("opened"), so a test that expects a refusal
  // fails with a readable value.
  CryptoError open_error(const Key32& key, const Bytes& ad, const SealedBlob& blob) {
    auto r = open_sealed(key, ad, blob);
    return r.ok() ? CryptoError::invalid_format("opened") : r.error();
  }
  Key32 key_ = counting_key(1);
  SealedBlob blob_;
};

TEST_F(SealTamper, EveryAssociatedDataFieldIsBound) {
  const Bytes others[] = {
      record_ad("p2", "history", "r1"),
      record_ad("p1", "bookmarks", "r1"),
      record_ad("p1", "history", "r2"),
      record_ad("p1", "history", "r1 "),
      build_associated_data({{"app", "tessarY"}, {"profile", "p1"}, {"store", "history"},
                             {"record", "r1"}}),
      build_associated_data({{"vault", "p1"}, {"envelope", "passphrase"}}),
      Bytes{},
  };
  // Each entry changes only one thing, down to a trailing space, one capital letter or no data at
  // all, and each one fails as a decryption error.
  for (const Bytes& ad : others)
    EXPECT_EQ(open_error(key_, ad, blob_), CryptoError::decryption()) << text_of(ad);
  EXPECT_TRUE(open_sealed(key_, record_ad("p1", "history", "r1"), blob_).ok());
}

TEST_F(SealTamper, FlippedBitsAndWrongKeysAreRefused) {
  Bytes ad = record_ad("p1", "history", "r1");
  for (std::size_t i = 0; i < blob_.ct.size(); ++i) {
    SealedBlob t = blob_;
    t.ct[i] ^= 0x01;
    EXPECT_EQ(open_error(key_, ad, t), CryptoError::decryption()) << "ct byte " << i;
  }
  for (std::size_t i = 0; i < blob_.n.size(); ++i) {
    SealedBlob t = blob_;
    t.n[i] ^= 0x80;
    EXPECT_EQ(open_error(key_, ad, t), CryptoError::decryption()) << "nonce byte " << i;
  }
  EXPECT_EQ(open_error(counting_key(2), ad, blob_), CryptoError::decryption());
}

TEST_F(SealTamper, NonceLengthIsCheckedBeforeTheKey) {
  Bytes ad = record_ad("p1", "history", "r1");
  for (std::size_t size : {0u, 23u, 25u}) {
    SealedBlob t = blob_;
    t.n.resize(size);
    // counting_key(9) is also the wrong key, so getting invalid_format rather than decryption
    // shows the length is checked before any decryption.
    EXPECT_EQ(open_error(counting_key(9), ad, t), CryptoError::invalid_format("bad nonce length"));
  }
}

TEST_F(SealTamper, CiphertextShorterThanTheTagIsADecryptionFailure) {
  Bytes ad = record_ad("p1", "history", "r1");
  for (std::size_t size = 0; size < 16; ++size) {
    SealedBlob t = blob_;
    t.ct.resize(size);
    // A ciphertext too short to hold a tag is reported as a wrong key would be.
    EXPECT_EQ(open_error(key_, ad, t), CryptoError::decryption()) << size;
  }
}

TEST_F(SealTamper, VersionIsNotExamined) {
  Bytes ad = record_ad("p1", "history", "r1");
  for (int v : {0, 2, 255}) {
    SealedBlob t = blob_;
    t.v = static_cast<std::uint8_t>(v);
    // Opening ignores v, so a changed version neither fails nor is authenticated.
    EXPECT_TRUE(open_sealed(key_, ad, t).ok()) << v;
  }
}

TEST(Seal, PlaintextAtTheLimitIsRefusedWithoutReadingIt) {
  Key32 key = Key32::random();
  // The length alone decides; the bytes are never touched.
  ByteView huge(reinterpret_cast<const std::uint8_t*>(&key), kMaxPlaintextSize);
  auto r = seal(key, {}, huge);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), CryptoError::encryption());
}

// The XChaCha20-Poly1305 AEAD vector of the IRTF XChaCha draft (A.3.1).
TEST(Seal, OpensThePublishedXChaCha20Poly1305Vector) {
  Bytes key_bytes = from_hex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
  Key32 key = Key32::from_bytes(std::span<const std::uint8_t, 32>(key_bytes.data(), 32));
  // Raw bytes, not built by build_associated_data: open_sealed authenticates whatever associated
  // data it is given.
  Bytes ad = from_hex("50515253c0c1c2c3c4c5c6c7");
  SealedBlob blob;
  blob.n = from_hex("404142434445464748494a4b4c4d4e4f5051525354555657");
  blob.ct = from_hex(
      "bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4e"
      "da7e39ae64c6708c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2"
      "383565d3fff921f9664c97637da9768812f615c68b13b52e"
      "c0875924c1c7987947deafd8780acf49");
  auto opened = open_sealed(key, ad, blob);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(text_of(*opened),
            "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
            "future, sunscreen would be it.");
}

TEST(CryptoErrorText, DisplaysEachKind) {
  EXPECT_EQ(CryptoError::key_derivation().message(), "key derivation failed");
  EXPECT_EQ(CryptoError::encryption().message(), "encryption failed");
  EXPECT_EQ(CryptoError::decryption().message(), "decryption failed: wrong key or tampered data");
  EXPECT_EQ(CryptoError::invalid_format("bad nonce length").message(),
            "invalid crypto data format: bad nonce length");
  EXPECT_EQ(CryptoError::invalid_parameter("salt too short").message(),
            "invalid parameter: salt too short");
  EXPECT_EQ((CryptoError{CryptoErrorKind::Signature, {}}).message(), "signature verification failed");
}

}  // namespace
}  // namespace tessary::vault
