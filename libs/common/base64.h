// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "="
// padding.
//
// Two decoders with different contracts live here:
// - `decode_base64` is the strict one for stored byte fields: the length is a
//   multiple of four, each group of four decodes by itself, no white space,
//   and the unused bits of a padded group must be zero. Its errors name the
//   kind and the zero-based character position ("invalid symbol at 2").
// - `decode_base64_lenient` reads raw keys given in requests: trailing "="
//   are dropped and any leftover bits at the end are ignored. It only tells
//   what went wrong; the caller words the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace tessary {

// Always pads the last group to four characters.
std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

enum class Base64ErrorKind : std::uint8_t {
  InvalidLength,         // "invalid length"
  InvalidPaddingLength,  // "invalid padding length"
  InvalidSymbol,         // "invalid symbol"
  NonZeroTrailingBits,   // "non-zero trailing bits"
};

struct Base64Error {
  Base64ErrorKind kind = Base64ErrorKind::InvalidSymbol;
  std::size_t position = 0;  // zero-based character index

  // "{kind text} at {position}".
  std::string to_string() const;
  friend bool operator==(const Base64Error&, const Base64Error&) = default;
};

std::string_view base64_error_kind_text(Base64ErrorKind kind);

Expected<std::vector<std::uint8_t>, Base64Error> decode_base64(std::string_view text);

// The fast road for text that is already canonical (as encode_base64 writes
// it: "=" only at the very end, unused bits zero): decodes into `out`, which
// must be exactly the decoded size. False for any other text, with `out` in
// an unspecified state; decode_base64 then reads or refuses it with its own
// errors. Whatever this accepts, decode_base64 decodes to the same bytes.
bool decode_canonical_base64(std::string_view text, std::span<std::uint8_t> out);

enum class LenientBase64Error : std::uint8_t {
  InvalidSymbol,  // a character outside the alphabet ("=" inside the text included)
  WrongLength,    // decodes, but not to exactly the wanted number of bytes
};

// Decodes `text` into `out`, which it must fill exactly. Trailing "=" are
// removed first; six bits are gathered per character and a byte is emitted
// whenever eight are available; bits left at the end are dropped. A bad
// character is reported before a wrong length. On failure `out` holds zeros.
Expected<void, LenientBase64Error> decode_base64_lenient(std::string_view text,
                                                         std::span<std::uint8_t> out);

}  // namespace tessary
