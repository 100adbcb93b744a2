// Costs of the profile vault: sealing and opening a typical visit record
// (with the per-operation store key derivation, and bare), URL hashing, and
// unlocking a passphrase keyring next to the bare Argon2id derivation that
// dominates it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vault/kdf.h"
#include "vault/keyring.h"

namespace tessary::vault {
namespace {

const std::string kProfile = "3f2b8c1e-5a4d-4e6f-9b7a-1c2d3e4f5a6b";

// About the size of a stored visit: URL, title, times, transition.
const std::string kVisit =
    "{\"id\":\"7d9f0b6c-2a1e-4c3b-9f8e-5d4c3b2a1f0e\",\"url\":\"https://news.example.org/world/"
    "2024/05/01/a-long-article-title-with-words?ref=front&utm_source=feed\",\"title\":\"A long "
    "article title with words - Example News\",\"visited_at\":1714554187,\"transition\":\"link\","
    "\"visit_count\":3,\"typed\":false,\"referrer\":\"https://news.example.org/\"}";

// Argon2 runs on several threads, so the machine's other load shows in its
// times; the minimum over repetitions is the steadiest figure to compare.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

UnlockedKeyring test_keyring() { return UnlockedKeyring(kProfile, Key32::random()); }

void BM_SealVisitRecord(benchmark::State& state) {
  UnlockedKeyring keyring = test_keyring();
  for (auto _ : state) {
    auto sealed = keyring.seal_record(StoreKind::History, "visit-1", kVisit);
    benchmark::DoNotOptimize(sealed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kVisit.size()));
}
BENCHMARK(BM_SealVisitRecord);

void BM_OpenVisitRecord(benchmark::State& state) {
  UnlockedKeyring keyring = test_keyring();
  std::string sealed = keyring.seal_record(StoreKind::History, "visit-1", kVisit).value();
  for (auto _ : state) {
    auto opened = keyring.open_record(StoreKind::History, "visit-1", sealed);
    benchmark::DoNotOptimize(opened);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kVisit.size()));
}
BENCHMARK(BM_OpenVisitRecord);

// The AEAD alone: a ready key, no derivation, no JSON.
void BM_SealBare(benchmark::State& state) {
  Key32 key = Key32::random();
  Bytes ad = build_associated_data(
      {{"app", "tessary"}, {"profile", kProfile}, {"store", "history"}, {"record", "visit-1"}});
  for (auto _ : state) {
    auto sealed = seal(key, ad, as_bytes(kVisit));
    benchmark::DoNotOptimize(sealed);
  }
}
BENCHMARK(BM_SealBare);

void BM_OpenBare(benchmark::State& state) {
  Key32 key = Key32::random();
  Bytes ad = build_associated_data(
      {{"app", "tessary"}, {"profile", kProfile}, {"store", "history"}, {"record", "visit-1"}});
  SealedBlob blob = seal(key, ad, as_bytes(kVisit)).value();
  for (auto _ : state) {
    auto opened = open_sealed(key, ad, blob);
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(BM_OpenBare);

void BM_DeriveStoreKey(benchmark::State& state) {
  UnlockedKeyring keyring = test_keyring();
  for (auto _ : state) {
    StoreKey key = keyring.derive_store_key(StoreKind::History);
    benchmark::DoNotOptimize(key.data());
  }
}
BENCHMARK(BM_DeriveStoreKey);

void BM_UrlHash(benchmark::State& state) {
  UnlockedKeyring keyring = test_keyring();
  const std::string url = "https://news.example.org/world/2024/05/01/a-long-article-title";
  for (auto _ : state) {
    std::string hash = keyring.url_hash(StoreKind::History, url);
    benchmark::DoNotOptimize(hash);
  }
}
BENCHMARK(BM_UrlHash);

// The bare Argon2id derivation with the stored default parameters
// (128 MiB, 3 passes, 4 lanes).
void BM_Argon2idDefault(benchmark::State& state) {
  const Bytes salt(kSaltSize, 0x42);
  for (auto _ : state) {
    auto kek = derive_kek("correct horse battery staple", salt, KdfParams{});
    benchmark::DoNotOptimize(kek);
  }
}
BENCHMARK(BM_Argon2idDefault)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", minimum);

// Unlocking a stored passphrase keyring: reading its text, deriving the
// key-encryption key and opening the master key.
void BM_UnlockPassphraseKeyring(benchmark::State& state) {
  auto made = create_keyring_with_passphrase(kProfile, "correct horse battery staple").value();
  std::string stored = SealedKeyring{made.envelope}.to_json().value();
  for (auto _ : state) {
    auto keyring = SealedKeyring::from_json(stored);
    auto unlocked =
        open_keyring_with_passphrase(kProfile, keyring->envelope, "correct horse battery staple");
    benchmark::DoNotOptimize(unlocked);
  }
}
BENCHMARK(BM_UnlockPassphraseKeyring)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->ComputeStatistics("min", minimum);

void BM_UnlockRawKeyKeyring(benchmark::State& state) {
  Key32 kek = Key32::random();
  auto made = create_keyring_with_kek(kProfile, kek).value();
  std::string stored = SealedKeyring{made.envelope}.to_json().value();
  for (auto _ : state) {
    auto keyring = SealedKeyring::from_json(stored);
    auto unlocked = open_keyring_with_kek(kProfile, keyring->envelope, kek);
    benchmark::DoNotOptimize(unlocked);
  }
}
BENCHMARK(BM_UnlockRawKeyKeyring);

}  // namespace
}  // namespace tessary::vault
