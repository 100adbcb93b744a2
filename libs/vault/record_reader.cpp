/*
 * Reads the vault-specific field kinds from JSON: Base64 strings decoded to bytes, and UUID
 * strings. A UUID is accepted plain, hyphenated, braced or with the "urn:uuid:" prefix, and
 * returned as lower-case hyphenated text. uuid_digits first tries to extract 32 hex digits. When
 * that fails, a second pass finds the first fault and describes it, giving 1-based positions in
 * the original text.
 */
#include "vault/record_reader.h"

#include "common/ascii.h"
#include "common/base64.h"

namespace tessary::vault::records {

ReadResult<Bytes> read_base64(Parser& p) {
  TRY_ASSIGN(std::string text, read_string(p));
  auto bytes = decode_base64(text);
  // The decoder's own message is kept after the "invalid base64: " prefix.
  if (!bytes.ok()) return unplaced("invalid base64: " + bytes.error().to_string());
  return std::move(bytes).value();
}

namespace {

struct UuidFault {
  std::string reason;
};

// The 32 hex digits of a UUID in one of its text forms (plain, hyphenated,
// braced, "urn:uuid:" prefixed), or the reason it is not one.
Expected<std::string, UuidFault> uuid_digits(std::string_view text) {
  std::string_view body = text;
  std::size_t offset = 0;
  bool plain_allowed = true;
  // Both braces are removed. offset counts the stripped prefix so reported positions refer to the
  // original text. After braces or the urn prefix, only the hyphenated form is allowed.
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
    body = body.substr(1, body.size() - 2);
    offset = 1;
    plain_allowed = false;
  } else if (body.starts_with("urn:uuid:")) {
    body.remove_prefix(9);
    offset = 9;
    plain_allowed = false;
  }
  std::string digits;
  // Copied as is; whether the characters are hex is checked below.
  if (plain_allowed && body.size() == 32) {
    for (char ch : body) digits.push_back(ch);
  } else if (body.size() == 36 && body[8] == '-' && body[13] == '-' && body[18] == '-' &&
             body[23] == '-') {
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) digits.push_back(body[i]);
    }
  }
  // digits reaches 32 only when one of the two shapes matched, so a wrong length fails here too.
  bool all_hex = digits.size() == 32;
  for (char ch : digits) all_hex = all_hex && is_ascii_hex_digit(ch);
  if (all_hex) return digits;

  // Explain the first fault found.
  std::size_t hyphens = 0;
  std::size_t bounds[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  while (i < body.size()) {
    auto byte = static_cast<unsigned char>(body[i]);
    std::size_t index = i;
    if (byte >= 0x80) {
      // The length of the UTF-8 sequence is taken from its lead byte so the message shows the
      // whole character. substr stops at the end of body.
      std::size_t len = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      // Positions are 1-based and include the prefix. For example, "urn:uuid:g…" reports `g` at
      // 10.
      return UuidFault{"invalid character: expected an optional prefix of `urn:uuid:` followed by "
             "[0-9a-fA-F-], found `" +
             std::string(body.substr(index, len)) + "` at " + std::to_string(index + offset + 1)};
    }
    if (byte == '-') {
      // Only the first four hyphen positions are kept; any more are just counted.
      if (hyphens < 4) bounds[hyphens] = index;
      ++hyphens;
    } else if (!is_ascii_hex_digit(static_cast<char>(byte))) {
      return UuidFault{"invalid character: expected an optional prefix of `urn:uuid:` followed by "
             "[0-9a-fA-F-], found `" +
             std::string(1, static_cast<char>(byte)) + "` at " + std::to_string(index + offset + 1)};
    }
    ++i;
  }
  // Reports the length of the whole text, not of body.
  if (hyphens == 0 && plain_allowed)
    return UuidFault{"invalid length: expected length 32 for simple format, found " +
           std::to_string(text.size())};
  if (hyphens != 4) return UuidFault{"invalid group count: expected 5, found " + std::to_string(hyphens + 1)};
  constexpr std::size_t kStarts[5] = {0, 9, 14, 19, 24};
  constexpr std::size_t kLengths[5] = {8, 4, 4, 4, 12};
  for (std::size_t g = 0; g < 4; ++g) {
    // Each hyphen must sit just before the next group's start, the first at 8. For a hyphen at 7,
    // group 0 is reported with length 7. A hyphen before the group start reports 0.
    if (bounds[g] != kStarts[g + 1] - 1) {
      std::size_t len = bounds[g] >= kStarts[g] ? bounds[g] - kStarts[g] : 0;
      return UuidFault{"invalid group length in group " + std::to_string(g) + ": expected " +
             std::to_string(kLengths[g]) + ", found " + std::to_string(len)};
    }
  }
  // Reached when all four hyphens are in place and every character is hex, so only the last
  // group's length can be wrong. A 35-byte body reports 11.
  return UuidFault{"invalid group length in group 4: expected 12, found " +
         std::to_string(body.size() - kStarts[4])};
}

}  // namespace

ReadResult<std::string> read_uuid(Parser& p) {
  // Returns the next character, or -1 at the end of input.
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '"') return p.invalid_type("a UUID string");
  p.eat();
  auto text = p.parse_string_body();
  if (!text.ok()) return std::move(text).error();
  auto digits = uuid_digits(text.value());
  // The UUID reason is passed to p.error, prefixed, in place of the reader's own message.
  if (!digits.ok()) return p.error("UUID parsing failed: " + digits.error().reason);
  std::string out;
  // Rebuilds the 8-4-4-4-12 form by putting a hyphen before digits 8, 12, 16 and 20, and
  // lower-cases every digit.
  for (std::size_t i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    char ch = (*digits)[i];
    out.push_back(ascii_lower(ch));
  }
  return out;
}

}  // namespace tessary::vault::records
