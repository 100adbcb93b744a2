// Key material: a 32-byte key that wipes itself.
//
// Every key of the vault (master keys, key-encryption keys, store keys and
// raw keys that arrive in requests) lives in a `Key32`. It is never copied
// implicitly: moving it leaves the source all zeros, `clone` makes the only
// explicit copy, and the bytes are overwritten with zeros when the key goes
// away, whichever path it takes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessary::vault {

class Key32 {
 public:
  static constexpr std::size_t kSize = 32;

  // All zeros.
  Key32() = default;
  // 32 fresh bytes from the operating system's random source; a failing
  // source ends the process.
  static Key32 random();
  // Copies the 32 bytes at `bytes`.
  static Key32 from_bytes(std::span<const std::uint8_t, kSize> bytes);

  Key32(const Key32&) = delete;
  Key32& operator=(const Key32&) = delete;
  Key32(Key32&& other) noexcept;
  Key32& operator=(Key32&& other) noexcept;
  ~Key32();

  // An explicit copy, for the rare holder that needs a second one.
  Key32 clone() const;

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return kSize; }
  std::span<std::uint8_t, kSize> span() { return bytes_; }
  std::span<const std::uint8_t, kSize> span() const { return bytes_; }

  // Constant-time comparison.
  bool equals(const Key32& other) const;
  // True when every byte is zero (a wiped or never-filled key).
  bool is_zero() const;

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};

// The key of one store, derived per operation and wiped when it ends.
using StoreKey = Key32;

// Overwrites the key with zeros in writes the compiler may not remove.
void wipe_key(Key32& key);
void wipe_key(std::span<std::uint8_t, Key32::kSize> key);

}  // namespace tessary::vault

namespace tessary::vault {

// A heap buffer for decrypted secrets of any length; wiped when it goes away
// and, like Key32, only ever moved.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size);
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes();

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {data_, size_}; }
  std::span<const std::uint8_t> span() const { return {data_, size_}; }

 private:
  void release();
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tessary::vault
