/*
 * Encodes bytes as padded Base64 and decodes it three ways, all using one alphabet string and a
 * 256-entry reverse table built from it at compile time. The encoder packs each three bytes into a
 * 24-bit value and writes four six-bit indices. decode_base64 checks group by group and reports
 * the first fault with its kind and position. decode_canonical_base64 decodes unpadded groups with
 * few branches and leaves any refusal to the strict decoder. decode_base64_lenient streams six
 * bits per character through a small bit buffer and wipes its output on failure.
 */
#include "common/base64.h"

#include <array>

#include "common/wipe.h"

namespace tessary {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of an alphabet character, or -1.
constexpr std::array<int, 256> make_decode_table() {
  // Every entry starts at -1 so that only the 64 alphabet characters decode.
  std::array<int, 256> t{};
  for (int& v : t) v = -1;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
  return t;
}
constexpr std::array<int, 256> kDecode = make_decode_table();

// The cast to unsigned char turns bytes from 0x80 up into indices 128 to 255 instead of negative
// ones.
int sextet(char c) { return kDecode[static_cast<unsigned char>(c)]; }

}  // namespace

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 5 bytes reserve (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) |
                      bytes[i + 2];
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One leftover byte gives two characters and "==", two give three and "="; the zero low bits of
  // `v` become the zero unused bits the decoders check.
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::string encode_base64(std::string_view bytes) {
  return encode_base64(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string_view base64_error_kind_text(Base64ErrorKind kind) {
  switch (kind) {
    case Base64ErrorKind::InvalidLength: return "invalid length";
    case Base64ErrorKind::InvalidPaddingLength: return "invalid padding length";
    case Base64ErrorKind::InvalidSymbol: return "invalid symbol";
    case Base64ErrorKind::NonZeroTrailingBits: return "non-zero trailing bits";
  }
  return "invalid symbol";
}

std::string Base64Error::to_string() const {
  std::string out(base64_error_kind_text(kind));
  out += " at ";
  out += std::to_string(position);
  return out;
}

Expected<std::vector<std::uint8_t>, Base64Error> decode_base64(std::string_view text) {
  using Error = Base64Error;
  // The position is where the incomplete last group starts: 10 characters give position 8.
  if (text.size() % 4 != 0)
    return Error{Base64ErrorKind::InvalidLength, text.size() - text.size() % 4};
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t g = 0; g < text.size(); g += 4) {
    int data[4] = {0, 0, 0, 0};
    int count = 0;
    std::size_t first_pad = std::string_view::npos;
    for (std::size_t i = g; i < g + 4; ++i) {
      char c = text[i];
      if (c == '=') {
        if (first_pad == std::string_view::npos) first_pad = i;
        continue;
      }
      int v = sextet(c);
      if (v < 0) return Error{Base64ErrorKind::InvalidSymbol, i};
      // Padding may only end a group.
      if (first_pad != std::string_view::npos) return Error{Base64ErrorKind::InvalidSymbol, first_pad};
      data[count++] = v;
    }
    // Fewer than two data characters cannot make a byte: "A===" has count 1, and the error points
    // at its first "=".
    if (count < 2) return Error{Base64ErrorKind::InvalidPaddingLength, first_pad};
    std::uint32_t v = (static_cast<std::uint32_t>(data[0]) << 18) |
                      (static_cast<std::uint32_t>(data[1]) << 12) |
                      (static_cast<std::uint32_t>(data[2]) << 6) | static_cast<std::uint32_t>(data[3]);
    // Two data characters bring 12 bits, of which 8 are used, so the second one's low four bits
    // must be zero: "QR==" is refused at g + 1, while "QQ==" decodes to 0x41.
    if (count == 2 && (data[1] & 0x0f) != 0)
      return Error{Base64ErrorKind::NonZeroTrailingBits, g + 1};
    if (count == 3 && (data[2] & 0x03) != 0)
      return Error{Base64ErrorKind::NonZeroTrailingBits, g + 2};
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (count >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (count == 4) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

bool decode_canonical_base64(std::string_view text, std::span<std::uint8_t> out) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (text.ends_with("==")) {
    padding = 2;
  } else if (text.ends_with('=')) {
    padding = 1;
  }
  // `out` must be exactly the decoded size: "QUI=" has one pad, so 4 / 4 * 3 - 1 = 2 bytes.
  if (out.size() != text.size() / 4 * 3 - padding) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // A padded last group stays out of the loop, because its "=" would read as -1; it is decoded
  // below.
  const std::size_t full_groups = text.size() / 4 - (padding != 0 ? 1 : 0);
  std::uint8_t* o = out.data();
  // Any character outside the alphabet makes its table entry -1, which
  // shows in the OR of a group.
  for (std::size_t g = 0; g < full_groups; ++g, in += 4, o += 3) {
    const int a = kDecode[in[0]], b = kDecode[in[1]], c = kDecode[in[2]], d = kDecode[in[3]];
    if ((a | b | c | d) < 0) return false;
    const auto v = static_cast<std::uint32_t>((a << 18) | (b << 12) | (c << 6) | d);
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }
  if (padding == 0) return true;
  const int a = kDecode[in[0]], b = kDecode[in[1]];
  const int c = padding == 1 ? kDecode[in[2]] : 0;
  if ((a | b | c) < 0) return false;
  o[0] = static_cast<std::uint8_t>((a << 2) | (b >> 4));
  if (padding == 2) return (b & 0x0f) == 0;
  o[1] = static_cast<std::uint8_t>(((b & 0x0f) << 4) | (c >> 2));
  return (c & 0x03) == 0;
}

Expected<void, LenientBase64Error> decode_base64_lenient(std::string_view text,
                                                         std::span<std::uint8_t> out) {
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::uint32_t bits = 0;
  int bit_count = 0;
  std::size_t written = 0;
  bool bad_symbol = false;
  for (char c : text) {
    int v = sextet(c);
    if (v < 0) {
      bad_symbol = true;
      break;
    }
    // At most 13 bits are ever pending, so keeping 24 loses none that are still needed.
    bits = ((bits << 6) | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      // Bytes past the end of `out` are counted but not written, so overlong input ends as
      // WrongLength. For "QQ", 12 bits gather, the byte 1040 >> 4 = 65 is emitted, and the last 4
      // bits are dropped.
      if (written < out.size()) out[written] = static_cast<std::uint8_t>(bits >> bit_count);
      ++written;
    }
  }
  wipe_memory(&bits, sizeof bits);
  if (bad_symbol || written != out.size()) {
    wipe_memory(out.data(), out.size());
    return bad_symbol ? LenientBase64Error::InvalidSymbol : LenientBase64Error::WrongLength;
  }
  return {};
}

}  // namespace tessary
