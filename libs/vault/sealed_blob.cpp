// The sealed blob's JSON text: written compact with the keys v, n, ct, read
// from an object or a three-element array.
#include <optional>

#include "common/base64.h"
#include "common/wipe.h"
#include "vault/internal.h"
#include "vault/record_fields.h"
#include "vault/sealed_blob.h"

namespace tessary::vault {

// Written by hand as exactly the compact layout that read_compact_sealed recognises; a change here
// sends every later open down the slower full parse.
std::string SealedBlob::to_json() const {
  std::string out = "{\"v\":";
  // v is promoted to an integer, so it is written as decimal digits rather than as a character.
  out += std::to_string(v);
  out += ",\"n\":\"";
  out += encode_base64(n);
  out += "\",\"ct\":\"";
  out += encode_base64(ct);
  out += "\"}";
  return out;
}

// The same three keys as a JSON value, appended in order, so the blob can be nested inside the
// stored keyring.
json::Value SealedBlob::to_json_value() const {
  json::Object o;
  o.append("v", json::Value(static_cast<std::uint64_t>(v)));
  o.append("n", json::Value(encode_base64(n)));
  o.append("ct", json::Value(encode_base64(ct)));
  return json::Value(std::move(o));
}

namespace records {

ReadResult<void> read_sealed_blob(Parser& p, SealedBlob& out) {
  std::vector<Field> fields = {
      {"v", json::unsigned_into(out.v, "u8")},
      {"n",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.n, read_base64(q));
         return {};
       }},
      {"ct",
       [&](Parser& q) -> ReadResult<void> {
         TRY_ASSIGN(out.ct, read_base64(q));
         return {};
       }},
  };
  return read_record(p, "struct SealedBlob", fields);
}

}  // namespace records

CryptoResult<SealedBlob> SealedBlob::from_json(std::string_view text) {
  SealedBlob blob;
  auto read = records::read_document(
      text, [&](records::Parser& p) { return records::read_sealed_blob(p, blob); });
  // The reader's message and position follow the "sealed blob parse: " prefix.
  if (!read.ok()) return CryptoError::invalid_format("sealed blob parse: " + read.error().to_string());
  return blob;
}

namespace internal {

namespace {

// The decoded size of canonical padded Base64, or none when the length
// cannot be one.
std::optional<std::size_t> decoded_size(std::string_view text) {
  // Example: 28 characters give 21 bytes, or 20 bytes with one trailing "="; an empty text gives
  // 0.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t size = text.size() / 4 * 3;
  if (text.ends_with("==")) return size - 2;
  if (text.ends_with('=')) return size - 1;
  return size;
}

// "0" or 1 to 3 digits without a leading zero, at most 255.
bool is_compact_version(std::string_view digits) {
  // "1" and "255" pass, while "01", "256" and "" fail, matching the digits to_json can write for a
  // one-byte version.
  if (digits.empty() || digits.size() > 3) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 255;
}

}  // namespace

// A fast path for exactly the text SealedBlob::to_json writes. It returns false for anything else,
// including whitespace, other key orders or the array form, and the caller then falls back to the
// full parser.
bool read_compact_sealed(std::string_view text, std::span<std::uint8_t, kNonceSize> nonce,
                         std::string& ct) {
  constexpr std::string_view kHead = "{\"v\":";
  constexpr std::string_view kNonce = ",\"n\":\"";
  constexpr std::string_view kCiphertext = "\",\"ct\":\"";
  constexpr std::string_view kTail = "\"}";
  // A 24-byte nonce is eight 3-byte groups, so its Base64 text is 32 characters with no padding.
  constexpr std::size_t kNonceChars = 32;
  if (!text.starts_with(kHead) || !text.ends_with(kTail)) return false;
  text = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
  // The first comma ends the version digits; anything that is not a compact version is rejected.
  const std::size_t version_end = text.find(',');
  if (version_end == std::string_view::npos || !is_compact_version(text.substr(0, version_end)))
    return false;
  text.remove_prefix(version_end);
  if (!text.starts_with(kNonce)) return false;
  text.remove_prefix(kNonce.size());
  // The nonce must be followed at once by the ct key, which also confirms the nonce is exactly 32
  // characters.
  if (text.size() < kNonceChars || !text.substr(kNonceChars).starts_with(kCiphertext)) return false;
  if (!decode_canonical_base64(text.substr(0, kNonceChars), std::span<std::uint8_t>(nonce))) return false;
  const std::string_view ct_text = text.substr(kNonceChars + kCiphertext.size());
  const std::optional<std::size_t> ct_size = decoded_size(ct_text);
  if (!ct_size) return false;
  // The capacity is grown through reserve_wiped before resizing, so an enlarged buffer does not
  // leave old contents behind.
  reserve_wiped(ct, *ct_size);
  ct.resize(*ct_size);
  // Rejects any text that is not canonical Base64. By then ct may hold partly decoded bytes, which
  // the caller wipes.
  return decode_canonical_base64(
      ct_text, std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(ct.data()), ct.size()));
}

}  // namespace internal

}  // namespace tessary::vault
