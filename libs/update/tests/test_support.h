// Helpers shared by the update tests: test data files and signing with the
// test-only development key.
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/base64.h"
#include "common/json.h"

namespace tessary::update::testing {

// TESSARY_SOURCE_DIR must be defined at build time as the source root; the data files are found
// beneath it.
inline std::string data_path(std::string_view name) {
  return std::string(TESSARY_SOURCE_DIR) + "/libs/update/tests/data/" + std::string(name);
}

inline std::string read_file(std::string_view name) {
  // Binary mode keeps the bytes as stored, so line endings in signed data are not translated.
  std::ifstream in(data_path(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline json::Value read_json(std::string_view name) {
  auto parsed = json::parse(read_file(name));
  // A file that does not parse yields a default Value instead of failing here.
  return parsed.ok() ? *parsed : json::Value();
}

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  // Each output byte takes two hex digits; the buffer is then cut to the count sodium_hex2bin
  // reports as written.
  std::vector<std::uint8_t> out(hex.size() / 2);
  if (out.empty()) return out;
  std::size_t written = 0;
  sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &written, nullptr);
  out.resize(written);
  return out;
}

inline std::string bytes_text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The key pair whose public half is the built-in verification key.
class TestSigner {
 public:
  TestSigner() {
    // libsodium must be initialised before any other call, and the tests cannot run without it.
    if (sodium_init() < 0) std::abort();
    std::string seed_b64 = read_file("test_only_update_signing_seed.b64");
    // Line endings at the end of the file are stripped so that the Base64 decodes, and the seed
    // must be 32 bytes.
    while (!seed_b64.empty() && (seed_b64.back() == '\n' || seed_b64.back() == '\r'))
      seed_b64.pop_back();
    auto seed = decode_base64(seed_b64);
    if (!seed.ok() || seed->size() != 32) std::abort();
    crypto_sign_seed_keypair(public_key_.data(), secret_key_.data(), seed->data());
  }
  // The secret key is wiped on destruction, and copying is deleted so no second copy of it exists.
  ~TestSigner() { sodium_memzero(secret_key_.data(), secret_key_.size()); }
  TestSigner(const TestSigner&) = delete;
  TestSigner& operator=(const TestSigner&) = delete;

  std::string public_key_b64() const { return encode_base64(public_key_); }

  std::string sign_b64(std::string_view message) const {
    // A detached signature is the 64 signature bytes alone, without the message.
    std::array<std::uint8_t, 64> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key_.data());
    return encode_base64(signature);
  }

 private:
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> secret_key_{};
};

}  // namespace tessary::update::testing
