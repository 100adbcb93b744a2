#include "blocking/filter_list.h"

#include <openssl/evp.h>

#include <cstdlib>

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
  return "bundled";
}

std::string list_text_sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) std::abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

}  // namespace tessary::blocking
