// Overwriting memory that held secrets (keys, passphrases, decrypted text,
// request lines), in writes the compiler may not remove as dead stores. The
// one routine every component uses.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace tessary {

// Inline, because answers wipe many short texts (most strings keep up to 15
// bytes inside themselves): those are zeroed with a few plain stores, longer
// ones with memset. The empty assembly statement claims to read the zeroed
// memory, so the stores before it are never dropped as dead.
inline void wipe_memory(void* data, std::size_t size) {
  static constexpr unsigned char kZeros[16] = {};
  auto* bytes = static_cast<unsigned char*>(data);
  if (size >= 8 && size <= 16) {
    std::memcpy(bytes, kZeros, 8);
    std::memcpy(bytes + size - 8, kZeros, 8);
  } else if (size > 16 && size <= 32) {
    std::memcpy(bytes, kZeros, 16);
    std::memcpy(bytes + size - 16, kZeros, 16);
  } else if (size != 0) {
    std::memset(bytes, 0, size);
  }
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

// Wipes the whole block of `text`, past its size up to its capacity: what a
// string held before it shrank stays in its block.
inline void wipe_string(std::string& text) { wipe_memory(text.data(), text.capacity()); }

// Makes room for `size` bytes in `text`, a buffer reused for secret texts.
// A block too small is wiped before it is let go of (growing in place would
// free it unwiped); the contents are lost then.
inline void reserve_wiped(std::string& text, std::size_t size) {
  if (text.capacity() >= size) return;
  wipe_string(text);
  text = std::string();
  text.reserve(size);
}

// Wipes a string that held secret text when the scope ends.
class WipedOnExit {
 public:
  explicit WipedOnExit(std::string& text) : text_(text) {}
  WipedOnExit(const WipedOnExit&) = delete;
  WipedOnExit& operator=(const WipedOnExit&) = delete;
  ~WipedOnExit() { wipe_string(text_); }

 private:
  std::string& text_;
};

}  // namespace tessary
