// What creates and opens a profile's keyring: a passphrase, or a raw 32-byte
// key-encryption key. The holder wipes it when done; it also wipes itself
// when it goes away.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "common/wipe.h"
#include "vault/key.h"

namespace tessary::profiles {

class ProfileSecret {
 public:
  static ProfileSecret passphrase(std::string text) {
    return ProfileSecret(Passphrase{std::move(text)});
  }
  static ProfileSecret raw_key(vault::Key32 key) { return ProfileSecret(std::move(key)); }

  ProfileSecret(ProfileSecret&&) noexcept = default;
  ProfileSecret& operator=(ProfileSecret&&) noexcept = default;
  ProfileSecret(const ProfileSecret&) = delete;
  ProfileSecret& operator=(const ProfileSecret&) = delete;
  ~ProfileSecret() { wipe(); }

  bool is_passphrase() const { return std::holds_alternative<Passphrase>(secret_); }
  // Only for a passphrase secret.
  std::string_view passphrase_text() const { return std::get<Passphrase>(secret_).text; }
  // Only for a raw-key secret.
  const vault::Key32& key() const { return std::get<vault::Key32>(secret_); }

  // Overwrites the passphrase (its text, then its whole buffer) or the key
  // with zeros.
  void wipe() {
    if (auto* p = std::get_if<Passphrase>(&secret_)) {
      wipe_memory(p->text.data(), p->text.size());
      wipe_string(p->text);
      p->text.clear();
    } else if (auto* k = std::get_if<vault::Key32>(&secret_)) {
      vault::wipe_key(*k);
    }
  }

 private:
  struct Passphrase {
    std::string text;
  };
  explicit ProfileSecret(Passphrase p) : secret_(std::move(p)) {}
  explicit ProfileSecret(vault::Key32 k) : secret_(std::move(k)) {}

  std::variant<Passphrase, vault::Key32> secret_;
};

}  // namespace tessary::profiles
