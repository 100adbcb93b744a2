// Per-store keys and keyed URL hashes.
//
// A profile's master key never seals anything itself: each store gets a key
// derived with HKDF-SHA256 from the master key, the profile id and the store's
// name, recomputed for every operation and wiped when it ends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vault/key.h"

namespace tessary::vault {

enum class StoreKind : std::uint8_t {
  History = 0,
  Bookmarks = 1,
  Session = 2,
  Pins = 3,
  Settings = 4,
  FormData = 5,
  Backup = 6,
};

// "history", "bookmarks", "session", "pins", "settings", "form_data", "backup".
std::string_view store_kind_name(StoreKind kind);
std::optional<StoreKind> store_kind_from_name(std::string_view name);

// The HKDF info "tessary/v1/{profile_id}/{store}".
std::string store_key_info(std::string_view profile_id, StoreKind kind);

// HKDF-SHA256 with no salt, the master key as input keying material, the
// info above and 32 bytes of output.
StoreKey derive_store_key(std::string_view profile_id, const Key32& master_key, StoreKind kind);

// 64 lower-case hex characters: keyed BLAKE3 of the URL's bytes under the
// store key of `kind` (history for visits, bookmarks for bookmarks).
std::string url_hash(std::string_view profile_id, const Key32& master_key, StoreKind kind,
                     std::string_view url);

}  // namespace tessary::vault
