/*
 * Implements the self-wiping key types. A Key32 move copies the 32 bytes and then zeros the
 * source, and its destructor zeros its own bytes; SecretBytes instead hands over its heap pointer,
 * leaves the source empty and wipes before it frees. ensure_sodium runs sodium_init once per
 * process and aborts on failure, and equals and is_zero call it before using libsodium's
 * constant-time helpers.
 */
#include "vault/key.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "common/error.h"
#include "common/random.h"
#include "common/wipe.h"
#include "vault/internal.h"

namespace tessary::vault {

namespace internal {
void ensure_sodium() {
  // A function-local static is initialised once even when the first calls race.
  static const bool ready = [] { return sodium_init() >= 0; }();
  if (!ready) std::abort();
}
}  // namespace internal

Key32 Key32::random() {
  Key32 key;
  fill_random(key.bytes_.data(), kSize, "Error: ");
  return key;
}

Key32 Key32::from_bytes(std::span<const std::uint8_t, kSize> bytes) {
  Key32 key;
  std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
  return key;
}

// The array is copied first and the source zeroed after, so a moved-from key reads as is_zero.
Key32::Key32(Key32&& other) noexcept : bytes_(other.bytes_) { wipe_key(other); }

Key32& Key32::operator=(Key32&& other) noexcept {
  if (this != &other) {
    bytes_ = other.bytes_;
    wipe_key(other);
  }
  return *this;
}

Key32::~Key32() { wipe_key(*this); }

Key32 Key32::clone() const { return from_bytes(bytes_); }

bool Key32::equals(const Key32& other) const {
  internal::ensure_sodium();
  return sodium_memcmp(bytes_.data(), other.bytes_.data(), kSize) == 0;
}

bool Key32::is_zero() const {
  internal::ensure_sodium();
  return sodium_is_zero(bytes_.data(), kSize) == 1;
}

void wipe_key(Key32& key) { wipe_memory(key.data(), Key32::kSize); }
void wipe_key(std::span<std::uint8_t, Key32::kSize> key) { wipe_memory(key.data(), key.size()); }

// A zero size keeps a null pointer; any other size gets an array that starts as zeros.
SecretBytes::SecretBytes(std::size_t size) : data_(size ? new std::uint8_t[size]() : nullptr), size_(size) {}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SecretBytes::~SecretBytes() { release(); }

void SecretBytes::release() {
  if (data_ != nullptr) {
    wipe_memory(data_, size_);
    delete[] data_;
  }
  data_ = nullptr;
  size_ = 0;
}

}  // namespace tessary::vault
