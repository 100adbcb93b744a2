// Percent-encoding and application/x-www-form-urlencoded pairs, as the URL
// Standard defines them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/url_host.h"

namespace tessary::url {

// The percent-encode sets, each a superset of the one before it (except
// that SpecialQuery and Path both extend Query).
enum class EncodeSet : unsigned char {
  C0Control,       // C0 controls and every byte above 0x7E
  Fragment,        // + space " < > `
  Query,           // C0Control + space " # < >
  SpecialQuery,    // Query + '
  Path,            // Query + ? ^ ` { }
  Userinfo,        // Path + / : ; = @ [ \ ] |
  Component,       // Userinfo + $ % & + ,
  FormUrlencoded,  // Component + ! ' ( ) ~
};

constexpr std::uint8_t encode_set_bit(EncodeSet set) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
}

// One bit per set (encode_set_bit) for every byte, built from the sets'
// definitions.
inline constexpr std::array<std::uint8_t, 256> kEncodeSets = [] {
  std::array<std::uint8_t, 256> table{};
  auto add = [&table](std::string_view chars, std::initializer_list<EncodeSet> sets) {
    for (char c : chars)
      for (EncodeSet s : sets) table[static_cast<unsigned char>(c)] |= encode_set_bit(s);
  };
  for (int b = 0; b < 256; ++b)
    if (b < 0x20 || b > 0x7E) table[b] = 0xFF;  // in every set
  using enum EncodeSet;
  add(" \"<>", {Fragment, Query, SpecialQuery, Path, Userinfo, Component, FormUrlencoded});
  add("`", {Fragment, Path, Userinfo, Component, FormUrlencoded});
  add("#", {Query, SpecialQuery, Path, Userinfo, Component, FormUrlencoded});
  add("'", {SpecialQuery, FormUrlencoded});
  add("?^{}", {Path, Userinfo, Component, FormUrlencoded});
  add("/:;=@[\\]|", {Userinfo, Component, FormUrlencoded});
  add("$%&+,", {Component, FormUrlencoded});
  add("!()~", {FormUrlencoded});
  return table;
}();

// True when the byte is in the set (bytes above 0x7E always are).
constexpr bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (kEncodeSets[byte] & encode_set_bit(set)) != 0;
}

// Appends `bytes` with every byte of the set written as "%" and two
// upper-case hexadecimal digits. With `space_as_plus` a blank that the set
// would encode becomes "+" instead (the form serializer's rule).
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set,
                           bool space_as_plus = false);
std::string percent_encode(std::string_view bytes, EncodeSet set);

// Percent-decodes to bytes (common/url_host.h).
using tessary::percent_decode;

// Reads bytes as UTF-8, each ill-formed sequence becoming U+FFFD (the
// standard's "UTF-8 decode without BOM or fail" replacement rule).
std::string utf8_decode_lossy(std::string_view bytes);

struct FormPair {
  std::string name;
  std::string value;
  friend bool operator==(const FormPair&, const FormPair&) = default;
};

// Whether "+" stands for a blank (form data) or for itself (a host or a
// path segment).
enum class PlusSign : std::uint8_t { Blank, Itself };

// Text decoded for a user to read: percent escapes (and "+" where it stands
// for a blank) decoded and read as UTF-8 with U+FFFD for what is not, except
// that a character that would not show as itself (is_hidden_character in
// common/text.h: controls, bidirectional and other format characters, line
// and paragraph separators, noncharacters, ...) stays as the escapes it was
// written with. "%64elete" reads "delete" and "caf%C3%A9" "café", while
// "%E2%80%AEeteled" stays as written rather than show "delete" backwards.
std::string decode_for_display(std::string_view text, PlusSign plus);

// What names and values become after "+" and percent escapes: text read as
// UTF-8 with replacement (the standard's parser), the very bytes they stand
// for, so that serializing them again writes the same bytes, or text for a
// user to read (decode_for_display).
enum class FormDecoding : std::uint8_t { Utf8WithReplacement, Bytes, ForDisplay };

// The application/x-www-form-urlencoded parser: split at "&", skip empty
// pieces, split each at its first "=", "+" as blank, percent-decode, then
// decode as asked.
std::vector<FormPair> form_urlencoded_parse(
    std::string_view input, FormDecoding decoding = FormDecoding::Utf8WithReplacement);
// The serializer: pairs as name "=" value joined by "&", both encoded with
// the FormUrlencoded set and blanks as "+".
std::string form_urlencoded_serialize(const std::vector<FormPair>& pairs);

}  // namespace tessary::url
