#include "url/encoding.h"

#include <array>
#include <cstdint>

#include "common/ascii.h"
#include "common/text.h"
#include "url/ascii.h"
#include "url/scan.h"

namespace tessary::url {
namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

// Whether a percent escape ("%" and two hexadecimal digits) starts at `i`.
bool is_percent_escape(std::string_view text, std::size_t i) {
  return text[i] == '%' && i + 2 < text.size() && is_ascii_hex_digit(text[i + 1]) &&
         is_ascii_hex_digit(text[i + 2]);
}

// Walks `bytes` as UTF-8, calling `piece(start, length, well_formed)` for
// each character and for each ill-formed stretch that stands for one U+FFFD:
// the longest prefix of a sequence that could still become well formed (the
// "maximal subpart" practice of the Encoding Standard).
template <class Piece>
void for_each_utf8_piece(std::string_view bytes, Piece&& piece) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const Utf8Lead lead = utf8_lead(s[i]);
    const std::size_t len = lead.length;
    std::size_t k = 1;
    if (len != 0) {
      while (k < len && i + k < n) {
        const unsigned char t = s[i + k];
        const unsigned char tlo = k == 1 ? lead.second_min : 0x80;
        const unsigned char thi = k == 1 ? lead.second_max : 0xBF;
        if (t < tlo || t > thi) break;
        ++k;
      }
    }
    piece(i, k, len != 0 && k == len);
    i += k;
  }
}

// Decodes "+" as blank, percent escapes, then (unless bytes are asked for)
// UTF-8 with replacement.
std::string form_decode(std::string_view text, FormDecoding decoding) {
  if (decoding == FormDecoding::ForDisplay) return decode_for_display(text, PlusSign::Blank);
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (is_percent_escape(text, i)) {
      bytes.push_back(
          static_cast<char>(ascii_hex_value(text[i + 1]) * 16 + ascii_hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  if (decoding == FormDecoding::Bytes) return bytes;
  return utf8_decode_lossy(bytes);
}

}  // namespace

void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set,
                           bool space_as_plus) {
  const std::uint8_t mask = encode_set_bit(set);
  // Bytes outside the common sets' reach are skipped sixteen at a time.
  const bool common_set = set == EncodeSet::C0Control || set == EncodeSet::Fragment ||
                          set == EncodeSet::Query || set == EncodeSet::SpecialQuery ||
                          set == EncodeSet::Path;
  const char* const data = bytes.data();
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Copy the run of bytes that stay as they are in one go.
    const std::size_t run = i;
    while (i < bytes.size()) {
      if (common_set) i = scan::skip_plain_component(data, i, bytes.size());
      if (i == bytes.size() || (kEncodeSets[static_cast<unsigned char>(data[i])] & mask)) break;
      ++i;
    }
    out.append(data + run, i - run);
    if (i == bytes.size()) break;
    auto b = static_cast<unsigned char>(data[i++]);
    if (space_as_plus && b == ' ') {
      out.push_back('+');
    } else {
      const char esc[3] = {'%', kUpperHex[b >> 4], kUpperHex[b & 0xF]};
      out.append(esc, 3);
    }
  }
}

std::string percent_encode(std::string_view bytes, EncodeSet set) {
  std::string out;
  out.reserve(bytes.size());
  percent_encode_append(out, bytes, set);
  return out;
}

std::string utf8_decode_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for_each_utf8_piece(bytes, [&](std::size_t start, std::size_t length, bool well_formed) {
    if (well_formed) {
      out.append(bytes.substr(start, length));
    } else {
      out.append("\xEF\xBF\xBD");
    }
  });
  return out;
}

std::string decode_for_display(std::string_view text, PlusSign plus) {
  // The decoded bytes, and for each the offset of what it was written as:
  // an escape of three bytes where the text holds "%" there, else one byte.
  std::string bytes;
  std::vector<std::size_t> written_at;
  bytes.reserve(text.size());
  written_at.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    written_at.push_back(i);
    if (is_percent_escape(text, i)) {
      bytes.push_back(static_cast<char>(ascii_hex_value(text[i + 1]) * 16 + ascii_hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(plus == PlusSign::Blank && text[i] == '+' ? ' ' : text[i]);
    }
  }

  std::string out;
  out.reserve(text.size());
  for_each_utf8_piece(bytes, [&](std::size_t start, std::size_t length, bool well_formed) {
    if (!well_formed) {
      out.append("\xEF\xBF\xBD");
      return;
    }
    const std::string_view character = std::string_view(bytes).substr(start, length);
    std::size_t pos = 0;
    if (!is_hidden_character(decode_utf8(character, pos))) {
      out.append(character);
      return;
    }
    // Shown as written: the escapes as they stand, a byte that was not
    // escaped as an escape of its own.
    for (std::size_t k = start; k < start + length; ++k) {
      const std::size_t at = written_at[k];
      if (is_percent_escape(text, at)) {
        out.append(text.substr(at, 3));
      } else {
        const auto b = static_cast<unsigned char>(text[at]);
        const char esc[3] = {'%', kUpperHex[b >> 4], kUpperHex[b & 0xF]};
        out.append(esc, 3);
      }
    }
  });
  return out;
}

std::vector<FormPair> form_urlencoded_parse(std::string_view input, FormDecoding decoding) {
  std::vector<FormPair> pairs;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t amp = input.find('&', start);
    if (amp == std::string_view::npos) amp = input.size();
    std::string_view piece = input.substr(start, amp - start);
    if (!piece.empty()) {
      std::size_t eq = piece.find('=');
      std::string_view name = piece.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      pairs.push_back({form_decode(name, decoding), form_decode(value, decoding)});
    }
    start = amp + 1;
  }
  return pairs;
}

std::string form_urlencoded_serialize(const std::vector<FormPair>& pairs) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out.push_back('&');
    percent_encode_append(out, pairs[i].name, EncodeSet::FormUrlencoded, true);
    out.push_back('=');
    percent_encode_append(out, pairs[i].value, EncodeSet::FormUrlencoded, true);
  }
  return out;
}

}  // namespace tessary::url
