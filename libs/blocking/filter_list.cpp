/*
 * Names the kinds of filter lists as text and computes a list text's SHA-256 as lower-case
 * hexadecimal, using libsodium.
 */
#include "blocking/filter_list.h"

#include <sodium.h>


namespace tessary::blocking {

std::string_view filter_list_kind_text(FilterListKind kind) {
  switch (kind) {
    case FilterListKind::Bundled:
      return "bundled";
    case FilterListKind::Subscription:
      return "subscription";
    case FilterListKind::LocalFile:
      return "local file";
  }
  // Reached only for a value outside the three enumerators, such as one cast from a stray byte; it
  // falls back to the bundled text.
  return "bundled";
}

std::string list_text_sha256_hex(std::string_view text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(sizeof digest * 2);
  for (std::size_t i = 0; i < sizeof digest; ++i) {
    // Each of the 32 digest bytes gives two characters, high nibble first, so byte 0xA7 becomes
    // "a7" and the whole result has 64 characters.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

}  // namespace tessary::blocking
