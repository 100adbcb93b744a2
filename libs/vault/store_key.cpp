/*
 * Names the seven store kinds and maps names back, builds the HKDF info string from the profile id
 * and store name, and derives a 32-byte store key from the master key with it. It also hashes URLs
 * under that key as lower-case hex. url_hash calls derive_store_key, which builds the info through
 * store_key_info and store_kind_name, so every key and hash depends on both the profile and the
 * store.
 */
#include "vault/store_key.h"

#include <array>

#include "common/name_table.h"

#include "vault/blake3.h"
#include "vault/hkdf.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {
namespace {

// Indexed by the StoreKind value, so the order must follow the enum's values 0 to 6.
constexpr std::array<std::string_view, 7> kStoreNames = {
    "history", "bookmarks", "session", "pins", "settings", "form_data", "backup"};

}  // namespace

std::string_view store_kind_name(StoreKind kind) {
  return kStoreNames[static_cast<std::size_t>(kind)];
}

std::optional<StoreKind> store_kind_from_name(std::string_view name) {
  return enum_from_name<StoreKind>(kStoreNames, name);
}

std::string store_key_info(std::string_view profile_id, StoreKind kind) {
  std::string info = "tessary/v1/";
  info += profile_id;
  info += '/';
  info += store_kind_name(kind);
  return info;
}

StoreKey derive_store_key(std::string_view profile_id, const Key32& master_key, StoreKind kind) {
  StoreKey key;
  std::string info = store_key_info(profile_id, kind);
  // 32 bytes of output are always within HKDF's limit.
  if (!hkdf_sha256({}, master_key.span(), as_bytes(info), key.span())) std::abort();
  return key;
}

std::string url_hash(std::string_view profile_id, const Key32& master_key, StoreKind kind,
                     std::string_view url) {
  StoreKey key = derive_store_key(profile_id, master_key, kind);
  std::array<std::uint8_t, 32> hash = blake3_keyed_hash(key.span(), as_bytes(url));
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (std::uint8_t b : hash) {
    // Each byte becomes two hex digits, high nibble first, so 0x3c gives "3c" and 32 bytes give 64
    // characters.
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

}  // namespace tessary::vault
