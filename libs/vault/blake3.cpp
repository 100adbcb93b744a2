// Keyed BLAKE3 with a 32-byte output. The input is cut into 1024-byte chunks
// of 64-byte blocks; chunk chaining values are merged pairwise into parent
// nodes as soon as a complete subtree is known (a stack of at most 54
// values), and the last node is compressed once more with the ROOT flag.
#include "vault/blake3.h"

#include <algorithm>
#include <cstring>

#include "common/wipe.h"
#include "vault/key.h"

namespace tessary::vault {
namespace {

constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                  0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
constexpr std::size_t kMsgPermutation[16] = {2, 6, 3, 10, 7, 0, 4, 13, 1, 11, 12, 5, 9, 14, 15, 8};

constexpr std::uint32_t kChunkStart = 1 << 0;
constexpr std::uint32_t kChunkEnd = 1 << 1;
constexpr std::uint32_t kParent = 1 << 2;
constexpr std::uint32_t kRoot = 1 << 3;
constexpr std::uint32_t kKeyedHash = 1 << 4;

constexpr std::size_t kBlockLen = 64;
constexpr std::size_t kChunkLen = 1024;

using Words8 = std::array<std::uint32_t, 8>;
using Words16 = std::array<std::uint32_t, 16>;

constexpr std::uint32_t rotr(std::uint32_t w, int c) { return (w >> c) | (w << (32 - c)); }

void g(Words16& s, std::size_t a, std::size_t b, std::size_t c, std::size_t d, std::uint32_t mx,
       std::uint32_t my) {
  s[a] = s[a] + s[b] + mx;
  s[d] = rotr(s[d] ^ s[a], 16);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 12);
  s[a] = s[a] + s[b] + my;
  s[d] = rotr(s[d] ^ s[a], 8);
  s[c] = s[c] + s[d];
  s[b] = rotr(s[b] ^ s[c], 7);
}

void round_fn(Words16& s, const Words16& m) {
  g(s, 0, 4, 8, 12, m[0], m[1]);
  g(s, 1, 5, 9, 13, m[2], m[3]);
  g(s, 2, 6, 10, 14, m[4], m[5]);
  g(s, 3, 7, 11, 15, m[6], m[7]);
  g(s, 0, 5, 10, 15, m[8], m[9]);
  g(s, 1, 6, 11, 12, m[10], m[11]);
  g(s, 2, 7, 8, 13, m[12], m[13]);
  g(s, 3, 4, 9, 14, m[14], m[15]);
}

Words16 compress(const Words8& cv, const Words16& block, std::uint64_t counter,
                 std::uint32_t block_len, std::uint32_t flags) {
  Words16 s = {cv[0],  cv[1],  cv[2],  cv[3],
               cv[4],  cv[5],  cv[6],  cv[7],
               kIv[0], kIv[1], kIv[2], kIv[3],
               static_cast<std::uint32_t>(counter), static_cast<std::uint32_t>(counter >> 32),
               block_len, flags};
  Words16 m = block;
  for (int r = 0; r < 7; ++r) {
    round_fn(s, m);
    if (r == 6) break;
    Words16 permuted;
    for (std::size_t i = 0; i < 16; ++i) permuted[i] = m[kMsgPermutation[i]];
    m = permuted;
  }
  for (std::size_t i = 0; i < 8; ++i) {
    s[i] ^= s[i + 8];
    s[i + 8] ^= cv[i];
  }
  return s;
}

Words8 first_eight(const Words16& w) {
  Words8 out;
  std::copy_n(w.begin(), 8, out.begin());
  return out;
}

std::uint32_t load_le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// A block's words; a short final block is zero-padded.
Words16 load_block(const std::uint8_t* data, std::size_t len) {
  std::uint8_t buf[kBlockLen] = {};
  if (len > 0) std::memcpy(buf, data, len);
  Words16 w;
  for (std::size_t i = 0; i < 16; ++i) w[i] = load_le(buf + 4 * i);
  return w;
}

// The last compression of a node, kept back so that the caller can finish it
// either as a chaining value or, for the root, with the ROOT flag.
struct Output {
  Words8 input_cv;
  Words16 block;
  std::uint64_t counter;
  std::uint32_t block_len;
  std::uint32_t flags;

  Words8 chaining_value() const { return first_eight(compress(input_cv, block, counter, block_len, flags)); }
  Words8 root_words() const { return first_eight(compress(input_cv, block, 0, block_len, flags | kRoot)); }
};

// All blocks of one chunk but the last are compressed; the last is returned.
Output chunk_output(const Words8& key, std::uint32_t base_flags, std::uint64_t chunk_index,
                    const std::uint8_t* data, std::size_t len) {
  Words8 cv = key;
  std::size_t blocks = len == 0 ? 1 : (len + kBlockLen - 1) / kBlockLen;
  for (std::size_t b = 0; b + 1 < blocks; ++b) {
    std::uint32_t flags = base_flags | (b == 0 ? kChunkStart : 0);
    cv = first_eight(compress(cv, load_block(data + b * kBlockLen, kBlockLen), chunk_index,
                              kBlockLen, flags));
  }
  std::size_t last = (blocks - 1) * kBlockLen;
  std::size_t last_len = len - last;
  std::uint32_t flags = base_flags | kChunkEnd | (blocks == 1 ? kChunkStart : 0);
  Output out{cv, load_block(data + last, last_len), chunk_index,
             static_cast<std::uint32_t>(last_len), flags};
  wipe_memory(cv.data(), sizeof cv);  // it starts as the key
  return out;
}

Output parent_output(const Words8& left, const Words8& right, const Words8& key,
                     std::uint32_t base_flags) {
  Words16 block;
  std::copy(left.begin(), left.end(), block.begin());
  std::copy(right.begin(), right.end(), block.begin() + 8);
  return {key, block, 0, static_cast<std::uint32_t>(kBlockLen), base_flags | kParent};
}

}  // namespace

std::array<std::uint8_t, 32> blake3_keyed_hash(std::span<const std::uint8_t, 32> key_bytes,
                                               std::span<const std::uint8_t> input) {
  Words8 key;
  for (std::size_t i = 0; i < 8; ++i) key[i] = load_le(key_bytes.data() + 4 * i);
  const std::uint32_t base = kKeyedHash;

  std::size_t chunks = input.empty() ? 1 : (input.size() + kChunkLen - 1) / kChunkLen;
  std::array<Words8, 64> stack;
  std::size_t depth = 0;
  // Every chunk but the last becomes a chaining value; after chunk i the
  // stack holds one value per set bit of i + 1.
  for (std::uint64_t i = 0; i + 1 < chunks; ++i) {
    Words8 cv =
        chunk_output(key, base, i, input.data() + i * kChunkLen, kChunkLen).chaining_value();
    for (std::uint64_t total = i + 1; (total & 1) == 0; total >>= 1)
      cv = parent_output(stack[--depth], cv, key, base).chaining_value();
    stack[depth++] = cv;
  }
  std::size_t last_start = (chunks - 1) * kChunkLen;
  Output out = chunk_output(key, base, chunks - 1, input.data() + last_start,
                            input.size() - last_start);
  while (depth > 0) out = parent_output(stack[--depth], out.chaining_value(), key, base);

  Words8 root = out.root_words();
  std::array<std::uint8_t, 32> hash;
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t b = 0; b < 4; ++b) hash[4 * i + b] = static_cast<std::uint8_t>(root[i] >> (8 * b));
  }
  wipe_memory(key.data(), sizeof key);
  wipe_memory(stack.data(), sizeof stack);
  wipe_memory(&out, sizeof out);
  wipe_memory(root.data(), sizeof root);
  return hash;
}

}  // namespace tessary::vault
