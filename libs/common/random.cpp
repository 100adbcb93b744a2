/*
 * Fills buffers from getrandom and builds random UUID text from such bytes.
 */
#include "common/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessary {

void fill_random(void* out, std::size_t size, std::string_view what) {
  auto* p = static_cast<unsigned char*>(out);
  while (size > 0) {
    // getrandom may return fewer bytes than asked, so the loop continues from where it stopped;
    // EINTR retries.
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      std::fprintf(stderr, "%.*s%s\n", static_cast<int>(what.size()), what.data(),
                   std::strerror(err));
      std::abort();
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

std::string new_random_uuid() {
  unsigned char b[16];
  fill_random(b, sizeof b, "could not retrieve random bytes for uuid: ");
  // Sets version nibble 4 in byte 6 and variant bits 10 in byte 8.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout of 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kHex[b[i] >> 4]);
    out.push_back(kHex[b[i] & 0x0f]);
  }
  return out;
}

}  // namespace tessary
