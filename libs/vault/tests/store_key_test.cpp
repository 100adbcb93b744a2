/*
 * Checks key derivation: hkdf_sha256 against the RFC 5869 SHA-256 vectors, derive_store_key as
 * that HKDF applied to a master key with the info text from store_key_info, and url_hash as a hash
 * keyed by profile, store and master key. The last test covers Key32 itself: a move zeroes the
 * source, clone gives an independent copy and wipe_key clears in place.
 */
#include <gtest/gtest.h>

#include <set>

#include "vault/hkdf.h"
#include "vault/store_key.h"
#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

using testing::counting_key;
using testing::from_hex;
using testing::to_hex;

struct HkdfVector {
  const char* ikm;
  const char* salt;
  const char* info;
  // Output size in bytes; okm holds twice as many hex digits.
  std::size_t length;
  const char* okm;
};

// RFC 5869 appendix A, test cases 1 to 3 (SHA-256).
const HkdfVector kRfc5869[] = {
    {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "000102030405060708090a0b0c",
     "f0f1f2f3f4f5f6f7f8f9", 42,
     "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d"
     "2e2f303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f",
     "606162636465666768696a6b6c6d6e6f707172737475767778797a7b7c7d7e7f808182838485868788898a8b8c8d"
     "8e8f909192939495969798999a9b9c9d9e9fa0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
     "b0b1b2b3b4b5b6b7b8b9babbbcbdbebfc0c1c2c3c4c5c6c7c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdd"
     "dedfe0e1e2e3e4e5e6e7e8e9eaebecedeeeff0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     82,
     "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e5"
     "90e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
    {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "", "", 42,
     "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
};

TEST(Hkdf, MatchesTheRfc5869Vectors) {
  for (const HkdfVector& v : kRfc5869) {
    Bytes out(v.length);
    ASSERT_TRUE(hkdf_sha256(from_hex(v.salt), from_hex(v.ikm), from_hex(v.info), out));
    EXPECT_EQ(to_hex(out), v.okm);
  }
}

TEST(StoreKey, InfoNamesProfileAndStore) {
  EXPECT_EQ(store_key_info("p", StoreKind::Settings), "tessary/v1/p/settings");
  // tessary, v1, p and settings joined by three slashes: 7 + 2 + 1 + 8 + 3 = 21 characters.
  EXPECT_EQ(store_key_info("p", StoreKind::Settings).size(), 21u);
  const char* names[] = {"history", "bookmarks", "session", "pins", "settings", "form_data", "backup"};
  for (int i = 0; i < 7; ++i) {
    auto kind = static_cast<StoreKind>(i);
    EXPECT_EQ(store_kind_name(kind), names[i]);
    EXPECT_EQ(store_kind_from_name(names[i]), kind);
  }
  // Name lookup is case-sensitive: one capital letter gives no kind.
  EXPECT_FALSE(store_kind_from_name("History").has_value());
}

TEST(StoreKey, IsHkdfOfTheMasterKeyWithoutSalt) {
  Key32 master = counting_key(0);
  StoreKey key = derive_store_key("p1", master, StoreKind::History);
  Bytes expected(32);
  std::string info = "tessary/v1/p1/history";
  // A salt of 32 zero bytes, the SHA-256 output length; HKDF treats an absent salt the same way,
  // so this is the unsalted derivation.
  ASSERT_TRUE(hkdf_sha256(Bytes(32, 0), master.span(), as_bytes(info), expected));
  EXPECT_EQ(to_hex(key.span()), to_hex(expected));

  // One key per (profile, store); the same inputs give the same key.
  std::set<std::string> keys;
  for (std::string_view profile : {"p1", "p2"}) {
    for (int i = 0; i < 7; ++i)
      keys.insert(to_hex(derive_store_key(profile, master, static_cast<StoreKind>(i)).span()));
  }
  // Two profiles times seven stores give 14 keys, none repeated.
  EXPECT_EQ(keys.size(), 14u);
  EXPECT_TRUE(derive_store_key("p1", master, StoreKind::History).equals(key));
}

TEST(UrlHash, IsKeyedByProfileAndStoreAndTakesTheUrlVerbatim) {
  Key32 master = counting_key(7);
  const std::string url = "https://example.com/a%20b";
  std::string h = url_hash("p1", master, StoreKind::History, url);
  EXPECT_EQ(h.size(), 64u);
  EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(url_hash("p1", master, StoreKind::History, url), h);

  std::set<std::string> hashes = {h};
  hashes.insert(url_hash("p1", master, StoreKind::Bookmarks, url));
  hashes.insert(url_hash("p2", master, StoreKind::History, url));
  hashes.insert(url_hash("p1", counting_key(8), StoreKind::History, url));
  hashes.insert(url_hash("p1", master, StoreKind::History, "HTTPS://example.com/a%20b"));
  hashes.insert(url_hash("p1", master, StoreKind::History, url + "/"));
  hashes.insert(url_hash("p1", master, StoreKind::History, "https://example.com/a b"));
  hashes.insert(url_hash("p1", master, StoreKind::History, "https://example.com/a%20B"));
  // The original and seven variants give eight distinct hashes. Store, profile and master key each
  // change it, and so do a capitalized scheme, a trailing slash, an unescaped space and an
  // uppercase escape digit, so the URL is hashed without normalization.
  EXPECT_EQ(hashes.size(), 8u);
}

TEST(Key32Type, WipesOnRequestAndOnMove) {
  Key32 key = counting_key(1);
  EXPECT_FALSE(key.is_zero());
  Key32 moved = std::move(key);
  // A moved-from key reads as all zeros, so the secret does not stay in the source.
  EXPECT_TRUE(key.is_zero());  // NOLINT(bugprone-use-after-move): the source reads as zeros
  EXPECT_TRUE(moved.equals(counting_key(1)));
  Key32 assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(moved.is_zero());  // NOLINT(bugprone-use-after-move)
  Key32 copy = assigned.clone();
  EXPECT_TRUE(copy.equals(assigned));
  wipe_key(assigned);
  EXPECT_TRUE(assigned.is_zero());
  for (std::uint8_t b : assigned.span()) EXPECT_EQ(b, 0);
  // Wiping one key leaves its clone intact, so clone holds bytes of its own.
  EXPECT_FALSE(copy.is_zero());
  EXPECT_FALSE(Key32::random().equals(Key32::random()));
}

}  // namespace
}  // namespace tessary::vault
