#include "vault/kdf.h"

#include <argon2.h>
#include <gtest/gtest.h>
#include <sodium.h>

#include "vault/tests/test_util.h"

namespace tessary::vault {
namespace {

using testing::to_hex;

const Bytes kSalt(32, 0x5a);

KdfParams params(std::uint32_t m, std::uint32_t t, std::uint32_t p, std::string algorithm = "argon2id") {
  return {std::move(algorithm), 1, m, t, p};
}

std::string failure(const CryptoResult<Key32>& r) { return r.ok() ? "ok" : r.error().message(); }

struct GuardCase {
  KdfParams params;
  std::size_t salt_size;
  std::string expected;
};

void PrintTo(const GuardCase& c, std::ostream* os) {
  *os << c.params.m_cost_kib << "_" << c.params.t_cost << "_" << c.params.parallelism;
}

// Each case is refused by the guard before Argon2 runs, so even the huge
// memory costs here cost nothing.
class KdfGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(KdfGuard, RefusesInTheDocumentedOrder) {
  Bytes salt(GetParam().salt_size, 1);
  EXPECT_EQ(failure(derive_kek("pw", salt, GetParam().params)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KdfGuard,
    ::testing::Values(
        GuardCase{params(8192, 1, 1, "Argon2id"), 32, "invalid parameter: unsupported KDF: Argon2id"},
        GuardCase{params(8192, 1, 1, "argon2i"), 32, "invalid parameter: unsupported KDF: argon2i"},
        GuardCase{params(8191, 1, 1), 32, "invalid parameter: argon2 memory cost below safe floor (8 MiB)"},
        // The memory floor is checked before the pass and lane floor...
        GuardCase{params(4096, 0, 1), 32, "invalid parameter: argon2 memory cost below safe floor (8 MiB)"},
        GuardCase{params(8192, 0, 1), 32, "invalid parameter: argon2 cost below floor"},
        GuardCase{params(8192, 1, 0), 32, "invalid parameter: argon2 cost below floor"},
        // ...which is checked before the memory ceiling...
        GuardCase{params(2000000, 1, 0), 32, "invalid parameter: argon2 cost below floor"},
        GuardCase{params(1048577, 1, 1), 32, "invalid parameter: argon2 memory cost above safe ceiling (1 GiB)"},
        // ...which is checked before the pass and lane ceiling.
        GuardCase{params(1048577, 17, 1), 32, "invalid parameter: argon2 memory cost above safe ceiling (1 GiB)"},
        GuardCase{params(8192, 17, 1), 32, "invalid parameter: argon2 cost above safe ceiling"},
        GuardCase{params(8192, 1, 17), 32, "invalid parameter: argon2 cost above safe ceiling"},
        GuardCase{params(8192, 1, 1), 15, "invalid parameter: salt too short"},
        GuardCase{params(8192, 1, 1), 0, "invalid parameter: salt too short"}));

TEST(Kdf, WithoutEnforcementOnlyAlgorithmSaltAndArgon2RulesApply) {
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(8, 1, 1, "scrypt"))),
            "invalid parameter: unsupported KDF");
  EXPECT_EQ(failure(derive_kek_unguarded("pw", Bytes(15, 1), params(8, 1, 1))),
            "invalid parameter: salt too short");
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(8, 0, 1))), "key derivation failed");
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(8, 1, 0))), "key derivation failed");
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(15, 1, 2))), "key derivation failed");
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(7, 1, 1))), "key derivation failed");
  // Below the enforced floor but within Argon2's own rules: derives.
  EXPECT_EQ(failure(derive_kek_unguarded("pw", kSalt, params(16, 1, 2))), "ok");
}

TEST(Kdf, AtTheFloorDerivesAStableKeyBoundToPassphraseAndSalt) {
  auto a = derive_kek("correct horse", kSalt, floor_kdf_params());
  auto b = derive_kek("correct horse", kSalt, floor_kdf_params());
  auto other_pass = derive_kek("correct horsf", kSalt, floor_kdf_params());
  auto other_salt = derive_kek("correct horse", Bytes(32, 0x5b), floor_kdf_params());
  ASSERT_TRUE(a.ok() && b.ok() && other_pass.ok() && other_salt.ok());
  EXPECT_TRUE(a->equals(*b));
  EXPECT_FALSE(a->equals(*other_pass));
  EXPECT_FALSE(a->equals(*other_salt));
  // The parameter-set version plays no part.
  KdfParams v7 = floor_kdf_params();
  v7.version = 7;
  auto c = derive_kek("correct horse", kSalt, v7);
  ASSERT_TRUE(c.ok());
  EXPECT_TRUE(a->equals(*c));
}

// An independent Argon2id (libsodium's, limited to one lane and 16-byte
// salts) gives the same key for the parameters both can express.
TEST(Kdf, AgreesWithAnIndependentArgon2idForOneLane) {
  ASSERT_GE(sodium_init(), 0);
  Bytes salt(crypto_pwhash_SALTBYTES);
  for (std::size_t i = 0; i < salt.size(); ++i) salt[i] = static_cast<std::uint8_t>(i);
  const std::string pass = "tessary passphrase";
  auto ours = derive_kek(pass, salt, params(8192, 2, 1));
  ASSERT_TRUE(ours.ok());
  std::uint8_t theirs[32];
  ASSERT_EQ(crypto_pwhash(theirs, sizeof theirs, pass.data(), pass.size(), salt.data(), 2,
                          8192u * 1024u, crypto_pwhash_ALG_ARGON2ID13),
            0);
  EXPECT_EQ(to_hex(ours->span()), to_hex(ByteView(theirs, 32)));
}

// RFC 9106 section 5.3: the Argon2id vector (with secret and associated
// data, 4 lanes), run through the same library call the vault makes.
TEST(Kdf, LibraryMatchesTheRfc9106Argon2idVector) {
  Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), ad(12, 0x04);
  std::uint8_t tag[32];
  argon2_context ctx{};
  ctx.out = tag;
  ctx.outlen = 32;
  ctx.pwd = password.data();
  ctx.pwdlen = 32;
  ctx.salt = salt.data();
  ctx.saltlen = 16;
  ctx.secret = secret.data();
  ctx.secretlen = 8;
  ctx.ad = ad.data();
  ctx.adlen = 12;
  ctx.t_cost = 3;
  ctx.m_cost = 32;
  ctx.lanes = 4;
  ctx.threads = 4;
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;
  ASSERT_EQ(argon2_ctx(&ctx, Argon2_id), ARGON2_OK);
  EXPECT_EQ(to_hex(ByteView(tag, 32)),
            "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Kdf, DefaultsAreTheStoredParameterSet) {
  KdfParams d;
  EXPECT_EQ(d, (KdfParams{"argon2id", 1, 131072, 3, 4}));
}

}  // namespace
}  // namespace tessary::vault
