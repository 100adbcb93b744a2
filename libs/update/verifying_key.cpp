#include "update/verifying_key.h"

#include <sodium.h>

#include <algorithm>

#include "common/base64.h"
#include "update/update_error.h"

namespace tessary::update {
namespace {

bool sodium_ready() {
  static const bool ready = [] { return sodium_init() >= 0; }();
  return ready;
}

// True when `point` decodes to a point of the curve. libsodium has no bare
// decoding call: its validity check also refuses small-order points and
// points outside the prime-order subgroup, which a key need not avoid here
// (small order is refused when a signature is checked). Point addition
// decodes both operands and fails exactly when one of them does not decode,
// so adding the base point answers the question.
bool decodes_as_curve_point(const std::array<std::uint8_t, 32>& point) {
  static const std::array<std::uint8_t, 32> base_point = [] {
    std::array<std::uint8_t, 32> one{};
    one[0] = 1;
    std::array<std::uint8_t, 32> out{};
    crypto_scalarmult_ed25519_base_noclamp(out.data(), one.data());
    return out;
  }();
  std::array<std::uint8_t, 32> sum{};
  return crypto_core_ed25519_add(sum.data(), point.data(), base_point.data()) == 0;
}

}  // namespace

Result<UpdateVerifyingKey> UpdateVerifyingKey::from_base64(std::string_view text) {
  if (!sodium_ready()) return update_verification_error();
  auto decoded = decode_base64(text);
  if (!decoded.ok() || decoded->size() != 32) return update_verification_error();
  std::array<std::uint8_t, 32> bytes{};
  std::copy(decoded->begin(), decoded->end(), bytes.begin());
  if (!decodes_as_curve_point(bytes)) return update_verification_error();
  return UpdateVerifyingKey(bytes);
}

// libsodium's detached verification is the strict form: it refuses an S that
// is not below the group order, an R or a key of small order, and compares the
// encoding of [S]B - [k]A with R byte for byte, so an R that does not decode
// (or is not written canonically) never matches. It also refuses a key whose
// encoding is not canonical.
Result<void> verify_manifest_signature(std::string_view message, std::string_view signature_b64,
                                       const UpdateVerifyingKey& key) {
  if (!sodium_ready()) return update_verification_error();
  auto signature = decode_base64(signature_b64);
  if (!signature.ok() || signature->size() != crypto_sign_BYTES) return update_verification_error();
  int rc = crypto_sign_verify_detached(signature->data(),
                                       reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.bytes().data());
  if (rc != 0) return update_verification_error();
  return {};
}

}  // namespace tessary::update
