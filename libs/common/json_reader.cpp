/*
 * Turns JSON text into Value trees and fixes how numbers, strings and errors come out. parse
 * builds a Parser and calls parse_value, which goes down through parse_value_into into the array,
 * object, string and number readers. Each of these moves one shared cursor, index_, and builds its
 * result in the slot where it will stay. Errors are placed from wherever the cursor stands when
 * they are raised, so each reader leaves the cursor on the byte its message should name. Numbers
 * are read as a 64-bit significand and a decimal exponent; a number that is no 64-bit integer also
 * records, from its written digits, whether it is whole and which integer it is.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include "common/ascii.h"
#include "common/json.h"
#include "common/json_bytes.h"
#include "common/json_parser.h"
#include "common/json_repeated_keys.h"
#include "common/redact.h"
#include "common/text.h"

namespace tessary::json {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// True when `a * 10 + b` would exceed `limit`.
template <class T>
constexpr bool overflows(T a, T b, T limit) {
  // Decides without computing the product. With the 64-bit maximum 18446744073709551615, limit /
  // 10 is 1844674407370955161 and limit % 10 is 5. So a = 1844674407370955161 overflows with b = 6
  // but not with b = 5, and any larger a overflows whatever b is.
  return a >= limit / 10 && (a > limit / 10 || b > limit % 10);
}

const std::array<double, 309>& powers_of_ten() {
  // Built once, on first use. Each entry is the double that from_chars reads from "1e<i>", for i
  // from 0 to 308; 1e308 is the largest power of ten a double holds.
  static const std::array<double, 309> table = [] {
    std::array<double, 309> t{};
    for (int i = 0; i < 309; ++i) {
      std::string s = "1e" + std::to_string(i);
      std::from_chars(s.data(), s.data() + s.size(), t[static_cast<std::size_t>(i)]);
    }
    return t;
  }();
  return table;
}

// Takes an int, so the -1 that peek() gives at the end is simply not a digit.
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A double in plain decimal notation (no exponent), with ".0" added to whole
// numbers, as the "floating point" descriptions show it.
std::string plain_decimal(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  // The shortest round-trip digits come from the scientific form and are then moved around the
  // point: 1.5 gives "1.5e+00", digits "15" and exponent 0.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits(1, sci[0]);
  if (e > 1) digits.append(sci.substr(2, e - 2));
  int exp10 = 0;
  // from_chars takes no leading '+', so it is stepped over; a '-' is read as part of the exponent.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp10);
  int point = exp10 + 1;  // digits before the decimal point
  int n = static_cast<int>(digits.size());
  // Worked through: 0.001 is "1e-03", point -2, giving "0." then two zeros then "1". 1e20 is
  // "1e+20", point 21, giving "1", twenty zeros and ".0". 12.5 has point 2, inside the three
  // digits "125".
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

// ----- whole numbers as written ----------------------------------------------------

// A number as written, without its sign: the integer digits, the fraction's
// digits (empty without a point) and the exponent (0 without one). It stands
// for the digits of both parts read as one integer, times ten to the power of
// the exponent less the fraction's length.
struct WrittenNumber {
  std::string_view integer;
  std::string_view fraction;
  // Held at most kFarExponent in magnitude: no text is long enough for its
  // digits to outweigh an exponent that large, so the answers stay the same.
  std::int64_t exponent = 0;
};

constexpr std::int64_t kFarExponent = 100'000'000'000'000'000;  // 10^17

// `text` has been read as a number already: it is well formed.
WrittenNumber split_written(std::string_view text) {
  WrittenNumber parts;
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  parts.integer = text.substr(0, i);
  if (i < text.size() && text[i] == '.') {
    const std::size_t start = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    parts.fraction = text.substr(start, i - start);
  }
  if (i < text.size()) {  // 'e' or 'E'
    ++i;
    // A number already read as well formed has at least one digit after the 'e' and its optional
    // sign, so text[i] is in range here.
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    std::int64_t exponent = 0;
    for (; i < text.size(); ++i) {
      // Clamping at each step keeps exponent * 10 + 9 at or below 10^18 + 9, inside a signed
      // 64-bit integer, however many exponent digits follow.
      exponent = std::min(exponent * 10 + (text[i] - '0'), kFarExponent);
    }
    parts.exponent = negative ? -exponent : exponent;
  }
  return parts;
}

// Where a nonzero number's nonzero digits begin and end, in places counted
// through the integer digits and on into the fraction's. Zeros outside them
// change nothing but where the others stand.
struct SignificantPlaces {
  std::size_t first = 0;
  std::size_t last = 0;
};

// nullopt when every digit is zero.
std::optional<SignificantPlaces> significant_places(const WrittenNumber& number) {
  const std::size_t integer_digits = number.integer.size();
  SignificantPlaces places;
  // For "0.0120", the integer "0" has no nonzero digit. first is then found at 1 in the fraction
  // "0120" and becomes place 2; last is the fraction's 2, which is place 3.
  places.first = number.integer.find_first_not_of('0');
  if (places.first == std::string_view::npos) {
    places.first = number.fraction.find_first_not_of('0');
    if (places.first == std::string_view::npos) return std::nullopt;
    places.first += integer_digits;
  }
  places.last = number.fraction.find_last_not_of('0');
  // When the fraction has no nonzero digit, the integer must hold one, since first was found
  // there.
  places.last = places.last != std::string_view::npos ? integer_digits + places.last
                                                      : number.integer.find_last_not_of('0');
  return places;
}

// The number `text` (as written, without its sign), with `value` the double
// read from it: whether it is whole, and which integer it is up to
// Float::kLargestWhole, decided from its digits alone.
Float float_as_written(double value, bool positive, std::string_view text) {
  Float f;
  f.value = value;
  const WrittenNumber number = split_written(text);
  const std::optional<SignificantPlaces> places = significant_places(number);
  if (!places) {  // zero, however written
    f.whole = true;
    f.whole_value = 0;
    return f;
  }
  // The power of ten that the digit at `place` counts.
  const std::int64_t integer_digits = static_cast<std::int64_t>(number.integer.size());
  // For "1.25e3", integer_digits is 1 and the exponent 3. Place 0 (the 1) counts 10^3 and place 2
  // (the 5) counts 10^1. lowest is 1, so the number is whole, and the digits 125 times ten give
  // 1250.
  const auto power_at = [&](std::size_t place) {
    return integer_digits - 1 - static_cast<std::int64_t>(place) + number.exponent;
  };
  const std::int64_t lowest = power_at(places->last);
  // "1.5" returns here: its last nonzero digit counts 10^-1, so f is returned before whole or
  // whole_value is set.
  if (lowest < 0) return f;  // a nonzero digit after the point
  f.whole = true;
  // 10^16 exceeds 2^53: a number with a digit there or higher is too large.
  if (power_at(places->first) >= 16) return f;
  // With the leading digit below 10^16, the magnitude stays below 10^16 through both the digit
  // loop and the scaling by ten, so no 64-bit overflow can occur.
  std::int64_t magnitude = 0;
  for (std::size_t place = places->first; place <= places->last; ++place) {
    const char digit = place < number.integer.size() ? number.integer[place]
                                                     : number.fraction[place - number.integer.size()];
    magnitude = magnitude * 10 + (digit - '0');
  }
  for (std::int64_t i = 0; i < lowest; ++i) magnitude *= 10;
  if (magnitude > Float::kLargestWhole) return f;
  f.whole_value = positive ? magnitude : -magnitude;
  // The double read from many digits may miss by a unit in the last place;
  // a whole number in this range is a double exactly.
  f.value = static_cast<double>(*f.whole_value);
  return f;
}

}  // namespace

std::string ParseError::to_string() const {
  if (line == 0) return description;  // found in a value already parsed: no place in any text
  return description + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string describe_for_error(const Value& value) {
  switch (value.kind()) {
    case Kind::Null: return "null";
    case Kind::Bool: return *value.if_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::Int: return "integer `" + std::to_string(*value.as_i64()) + "`";
    case Kind::UInt: return "integer `" + std::to_string(*value.as_u64()) + "`";
    case Kind::Float: return "floating point `" + plain_decimal(*value.as_f64()) + "`";
    case Kind::String:
      // The text may be an address a caller sent: its user information is
      // never repeated.
      return "string " + quoted_for_message(without_user_info(*value.if_string()));
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  // Reached only for a kind value outside the listed ones, each of which returns inside the
  // switch.
  return "null";
}

// ----- positions ---------------------------------------------------------------

namespace {
ParseError positioned(std::string_view text, std::size_t index, std::string description) {
  ParseError e;
  e.description = std::move(description);
  e.line = 1;
  e.column = 0;
  std::size_t last_newline = std::string_view::npos;
  for (std::size_t i = 0; i < index; ++i) {
    if (text[i] == '\n') {
      ++e.line;
      last_newline = i;
    }
  }
  e.column = last_newline == std::string_view::npos ? index : index - last_newline - 1;
  return e;
}
}  // namespace

ParseError Parser::error(std::string description) const {
  return positioned(text_, index_, std::move(description));
}

ParseError Parser::peek_error(std::string description) const {
  // index_ + 1 is the 1-based column of the byte at the cursor. At the end of the text it is
  // clamped, so the message names the last byte instead of one past it.
  return positioned(text_, std::min(text_.size(), index_ + 1), std::move(description));
}

int Parser::skip_whitespace() {
  while (index_ < text_.size()) {
    char c = text_[index_];
    // Returned as unsigned, so a byte from 0x80 up is positive and never mistaken for the -1 that
    // marks the end.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++index_;
  }
  return -1;
}

Expected<void, ParseError> Parser::enter() {
  // remaining_depth_ starts one above kMaxNesting, so kMaxNesting brackets may be open at once and
  // the next one fails. The check runs before the bracket is eaten, which lets peek_error name the
  // bracket itself.
  if (--remaining_depth_ == 0) return peek_error("recursion limit exceeded");
  return {};
}

Expected<void, ParseError> Parser::parse_ident(std::string_view rest) {
  // Each byte is eaten before it is compared. A mismatch is therefore reported at the wrong byte
  // itself, and running out is reported at the last byte.
  for (char expected : rest) {
    if (index_ >= text_.size()) return error("EOF while parsing a value");
    char c = text_[index_++];
    if (c != expected) return error("expected ident");
  }
  return {};
}

// ----- values --------------------------------------------------------------------

Expected<Value, ParseError> Parser::parse_value(RepeatedKeys repeated) {
  // The setting in force is saved and restored around the read, so a call made while another read
  // is under way leaves that read's setting as it was.
  const bool outer = refuse_repeated_keys_;
  refuse_repeated_keys_ = repeated == RepeatedKeys::Refused;
  Value v;
  Expected<void, ParseError> read = parse_value_into(v);
  refuse_repeated_keys_ = outer;
  if (!read.ok()) {
    // The value is wiped even if it is only partly built, so strings it had already taken in
    // before the fault are not left behind.
    v.wipe();
    return unexpected(std::move(read).error());
  }
  return v;
}

Expected<void, ParseError> Parser::parse_value_into(Value& out) {
  int c = skip_whitespace();
  switch (c) {
    case -1: return peek_error("EOF while parsing a value");
    case 'n':
      // Nothing is assigned for null: out is left as it was constructed.
      eat();
      return parse_ident("ull");
    case 't':
      eat();
      TRY(parse_ident("rue"));
      out.v_ = true;
      return {};
    case 'f':
      eat();
      TRY(parse_ident("alse"));
      out.v_ = false;
      return {};
    case '-': {
      eat();
      // The '-' has been eaten, so parse_number starts at the first digit, and a lone '-' or "-x"
      // fails there.
      TRY_ASSIGN(out, parse_number(false));
      return {};
    }
    case '"': {
      eat();
      // The fast path copies an escape-free string straight from the text. When it declines, the
      // cursor is still just after the opening quote, and the general reader starts over from
      // there.
      if (const std::optional<std::string_view> raw = plain_string()) {
        out.v_.emplace<std::string>(*raw);
        return {};
      }
      return parse_general_string(out.v_.emplace<std::string>());
    }
    case '[': {
      // enter comes before eat, so a depth failure is placed at the bracket.
      TRY(enter());
      eat();
      TRY(parse_array_body(out.v_.emplace<Array>()));
      leave();
      return {};
    }
    case '{': {
      TRY(enter());
      eat();
      TRY(parse_object_body(out.v_.emplace<Object>()));
      leave();
      return {};
    }
    default:
      if (is_digit(c)) {
        TRY_ASSIGN(out, parse_number(true));
        return {};
      }
      return peek_error("expected value");
  }
}

Expected<void, ParseError> Parser::parse_array_body(Array& items) {
  bool first = true;
  for (;;) {
    int c = skip_whitespace();
    if (c == -1) return peek_error("EOF while parsing a list");
    if (c == ']') break;
    if (first) {
      first = false;
    } else if (c == ',') {
      eat();
      int next = skip_whitespace();
      if (next == ']') return peek_error("trailing comma");
      if (next == -1) return peek_error("EOF while parsing a value");
    } else {
      return peek_error("expected `,` or `]`");
    }
    // The element is built inside the array's own slot, so nothing is moved once it is complete.
    TRY(parse_value_into(items.emplace_back()));
  }
  eat();  // ']'
  return {};
}

Expected<void, ParseError> Parser::parse_object_colon() {
  int c = skip_whitespace();
  if (c == ':') {
    eat();
    return {};
  }
  if (c == -1) return peek_error("EOF while parsing an object");
  return peek_error("expected `:`");
}

Expected<void, ParseError> Parser::parse_object_body(Object& object) {
  // Without refusal, no RepeatedKeyCheck is made at all. With it, each object gets a fresh one, so
  // keys are compared only within the same object.
  if (!refuse_repeated_keys_) return parse_members(object.members_, nullptr);
  RepeatedKeyCheck check;
  return parse_members(object.members_, &check);
}

Expected<void, ParseError> Parser::parse_members(std::vector<Object::Member>& members,
                                                 RepeatedKeyCheck* check) {
  // Objects read here mostly hold a few members: room for them at once.
  constexpr std::size_t kUsualMembers = 4;
  bool first = true;
  for (;;) {
    // The branch order matters. A comma is accepted only after a member; a leading comma falls
    // into the first-member branch and is then refused as a key that is not a string.
    int c = skip_whitespace();
    if (c == '}') break;
    if (c == ',' && !first) {
      eat();
      c = skip_whitespace();
    } else if (c == -1) {
      return peek_error("EOF while parsing an object");
    } else if (first) {
      first = false;
      // Room is reserved only once a member is sure to follow, so an empty object reserves
      // nothing.
      members.reserve(kUsualMembers);
    } else {
      return peek_error("expected `,` or `}`");
    }
    if (c == '}') return peek_error("trailing comma");
    if (c == -1) return peek_error("EOF while parsing a value");
    if (c != '"') return peek_error("key must be a string");
    eat();
    // An escape-free key is built in place from the text. Otherwise an empty member is added, and
    // the general reader fills in its key from just after the opening quote.
    const std::optional<std::string_view> plain_key = plain_string();
    Object::Member& member =
        plain_key ? members.emplace_back(std::piecewise_construct, std::forward_as_tuple(*plain_key),
                                         std::forward_as_tuple())
                  : members.emplace_back();
    if (!plain_key) TRY(parse_general_string(member.first));
    // The check runs as soon as the key is read. error() then names the closing quote of the
    // repeated key, and the fault is found before any of its value is read.
    if (check != nullptr && check->last_key_repeats(members)) [[unlikely]] {
      return error("duplicate field `" + without_user_info(member.first) + "`");
    }
    TRY(parse_object_colon());
    // member refers into members. It stays valid because nothing more is added to this vector
    // until the next pass, and nested objects fill their own vectors.
    TRY(parse_value_into(member.second));
  }
  eat();  // '}'
  return {};
}

Expected<void, ParseError> Parser::expect_end() {
  // Any byte left after the white space, a second value included, is reported at that byte.
  if (skip_whitespace() != -1) return peek_error("trailing characters");
  return {};
}

Expected<void, ParseError> Parser::end_array() {
  int c = skip_whitespace();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    // A typed reader wanted no more elements. A comma followed by ']' is still named a trailing
    // comma; anything else after the comma is extra text.
    if (skip_whitespace() == ']') return peek_error("trailing comma");
    return peek_error("trailing characters");
  }
  if (c == -1) return peek_error("EOF while parsing a list");
  return peek_error("trailing characters");
}

Expected<void, ParseError> Parser::end_object() {
  int c = skip_whitespace();
  if (c == '}') {
    eat();
    return {};
  }
  // Unlike end_array, the comma is refused at once, with the cursor still on it.
  if (c == ',') return peek_error("trailing comma");
  if (c == -1) return peek_error("EOF while parsing an object");
  return peek_error("trailing characters");
}

ParseError Parser::invalid_type(std::string_view expected) {
  std::string what;
  int c = peek();
  // Scalars are read in full so their text can appear in the message, and a malformed one returns
  // its own error instead. '[' and '{' are named by kind alone.
  switch (c) {
    case 'n':
    case 't':
    case 'f':
    case '-':
    case '"': {
      auto v = parse_value();
      if (!v.ok()) return std::move(v).error();
      what = describe_for_error(*v);
      break;
    }
    case '[': what = "sequence"; break;
    case '{': what = "map"; break;
    default: {
      // Anything else, the end of the text included, is no value at all.
      if (!is_digit(c)) return peek_error("expected value");
      auto v = parse_value();
      if (!v.ok()) return std::move(v).error();
      what = describe_for_error(*v);
    }
  }
  std::string description = "invalid type: ";
  description += what;
  description += ", expected ";
  description += expected;
  return error(std::move(description));
}

// ----- strings -------------------------------------------------------------------

std::optional<std::string_view> Parser::plain_string() {
  // One scan finds the first quote, backslash or control byte. The string is plain only when that
  // byte is the closing quote.
  const std::size_t end = find_special_string_byte(text_, index_);
  if (end == text_.size() || text_[end] != '"') return std::nullopt;
  const std::string_view raw = text_.substr(index_, end - index_);
  // When UTF-8 has not been checked already, a run with a bad sequence is left for
  // parse_general_string to report where it stands.
  if (!checked_utf8_ && !is_valid_utf8(raw)) return std::nullopt;
  index_ = end + 1;
  return raw;
}

Expected<std::string, ParseError> Parser::parse_string_body() {
  // The same two steps parse_value_into uses for strings, returning the text itself rather than a
  // Value.
  if (const std::optional<std::string_view> raw = plain_string()) return std::string(*raw);
  std::string out;
  TRY(parse_general_string(out));
  return out;
}

Expected<void, ParseError> Parser::parse_general_string(std::string& out) {
  for (;;) {
    // Each pass appends the run of ordinary bytes up to the next special byte and then acts on
    // that byte; escapes are decoded straight onto out.
    const std::size_t end = find_special_string_byte(text_, index_);
    if (end == text_.size()) {
      // With no closing quote, the cursor goes to the end, so the error names the last byte.
      index_ = end;
      return error("EOF while parsing a string");
    }
    const std::string_view raw = text_.substr(index_, end - index_);
    out.append(raw);
    const char c = text_[end];
    index_ = end + 1;
    if (c == '"') {
      // Runs are checked for UTF-8 one at a time. A special byte is ASCII, so it never falls
      // inside a multi-byte sequence. The error names the closing quote.
      if (!checked_utf8_ && !is_valid_utf8(raw)) return error("invalid unicode code point");
      return {};
    }
    // A byte that is neither quote nor backslash is a control byte. The cursor is already past it,
    // so the error names it.
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string");
    if (!checked_utf8_ && !is_valid_utf8(raw)) {
      // The cursor steps back so the error names the last byte of the faulty run rather than the
      // backslash.
      index_ = end;
      return error("invalid unicode code point");
    }
    TRY(parse_escape(out));
  }
}

Expected<unsigned, ParseError> Parser::decode_hex_escape() {
  // Fewer than four bytes are left: the cursor goes to the end, so the error names the last byte.
  if (text_.size() < index_ + 4) {
    index_ = text_.size();
    return error("EOF while parsing a string");
  }
  unsigned n = 0;
  for (int i = 0; i < 4; ++i) {
    // Each digit is eaten before it is judged, so a bad one is the byte the error names.
    const int v = ascii_hex_value(text_[index_]);
    ++index_;
    if (v < 0) return error("invalid escape");
    n = (n << 4) + static_cast<unsigned>(v);
  }
  return n;
}

Expected<void, ParseError> Parser::parse_escape(std::string& out) {
  if (index_ >= text_.size()) return error("EOF while parsing a string");
  char c = text_[index_++];
  switch (c) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    case 'u': break;
    default: return error("invalid escape");
  }
  TRY_ASSIGN(unsigned n1, decode_hex_escape());
  // A value from DC00 to DFFF with nothing before it is refused under the message shown. A value
  // outside D800 to DFFF is a code point on its own.
  if (n1 >= 0xDC00 && n1 <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    append_utf8(out, static_cast<char32_t>(n1));
    return {};
  }
  // A leading surrogate must be followed at once by an escaped trailing one.
  if (index_ >= text_.size()) return error("EOF while parsing a string");
  if (text_[index_++] != '\\') return error("unexpected end of hex escape");
  if (index_ >= text_.size()) return error("EOF while parsing a string");
  if (text_[index_++] != 'u') return error("unexpected end of hex escape");
  TRY_ASSIGN(unsigned n2, decode_hex_escape());
  if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
  char32_t cp = (((n1 - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
  append_utf8(out, cp);
  return {};
}

// ----- numbers -------------------------------------------------------------------

Expected<Value, ParseError> Parser::parse_number(bool positive) {
  // The sign is already eaten. start marks the first digit, so as_float hands the written digits,
  // without the sign, to float_as_written.
  if (index_ >= text_.size()) return error("EOF while parsing a value");
  const std::size_t start = index_;
  // A number that is no 64-bit integer: the double read from it, beside what
  // its digits say of it exactly.
  const auto as_float = [&](double d) {
    // index_ is captured by reference, so the text runs to wherever the cursor stands when
    // as_float is called, which is after the whole number.
    return Value(float_as_written(d, positive, text_.substr(start, index_ - start)));
  };
  int c = static_cast<unsigned char>(text_[index_++]);
  std::uint64_t significand;
  if (c == '0') {
    // A leading zero may not be followed by another digit: "01" fails at the '1'.
    if (is_digit(peek())) return peek_error("invalid number");
    significand = 0;
  } else if (c >= '1' && c <= '9') {
    significand = static_cast<std::uint64_t>(c - '0');
    while (is_digit(peek())) {
      auto digit = static_cast<std::uint64_t>(peek() - '0');
      // For 18446744073709551616, the significand reaches 1844674407370955161 and the final 6
      // exceeds 5, so the rest of the digits are read as a double.
      if (overflows(significand, digit, kU64Max)) {
        TRY_ASSIGN(double d, parse_long_integer(positive, significand));
        return as_float(d);
      }
      eat();
      significand = significand * 10 + digit;
    }
  } else {
    return error("invalid number");
  }
  int next = peek();
  if (next == '.') {
    TRY_ASSIGN(double d, parse_decimal(positive, significand, 0));
    return as_float(d);
  }
  if (next == 'e' || next == 'E') {
    TRY_ASSIGN(double d, parse_exponent(positive, significand, 0));
    return as_float(d);
  }
  // A positive integer that fit stays the exact unsigned value.
  if (positive) return Value(significand);
  // Negative: an integer when it fits, a float for -0 and for values below
  // the smallest 64-bit integer.
  auto negated = static_cast<std::int64_t>(0 - significand);
  // The subtraction wraps. A significand of 0 gives 0, which becomes -0.0. 2^63 gives the smallest
  // int64 exactly. 2^63 + 1 wraps to 2^63 - 1, which is not negative, so it becomes a float.
  if (negated >= 0) return as_float(-static_cast<double>(significand));
  return Value(negated);
}

Expected<double, ParseError> Parser::parse_long_integer(bool positive, std::uint64_t significand) {
  int exponent = 0;
  for (;;) {
    int c = peek();
    if (is_digit(c)) {
      eat();
      // Digits past the 64-bit significand are dropped, and each one counts as one more power of
      // ten. The count is capped so that a very long run of digits cannot overflow it.
      if (exponent < std::numeric_limits<int>::max()) ++exponent;
    } else if (c == '.') {
      return parse_decimal(positive, significand, exponent);
    } else if (c == 'e' || c == 'E') {
      return parse_exponent(positive, significand, exponent);
    } else {
      return f64_from_parts(positive, significand, exponent);
    }
  }
}

Expected<double, ParseError> Parser::parse_decimal(bool positive, std::uint64_t significand,
                                                   int exponent_before_point) {
  eat();  // '.'
  int exponent_after_point = 0;
  // Each fraction digit kept lowers the exponent by one: "1.25" gives significand 125 and exponent
  // -2.
  while (is_digit(peek())) {
    auto digit = static_cast<std::uint64_t>(peek() - '0');
    if (overflows(significand, digit, kU64Max)) {
      // Further digits cannot change the value: skip them.
      while (is_digit(peek())) eat();
      int exponent = exponent_before_point + exponent_after_point;
      int c = peek();
      if (c == 'e' || c == 'E') return parse_exponent(positive, significand, exponent);
      return f64_from_parts(positive, significand, exponent);
    }
    eat();
    significand = significand * 10 + digit;
    --exponent_after_point;
  }
  // A point needs at least one digit after it: "1." fails at the byte that follows, or as the end
  // of the text.
  if (exponent_after_point == 0) {
    if (peek() != -1) return peek_error("invalid number");
    return peek_error("EOF while parsing a value");
  }
  int exponent = exponent_before_point + exponent_after_point;
  int c = peek();
  if (c == 'e' || c == 'E') return parse_exponent(positive, significand, exponent);
  return f64_from_parts(positive, significand, exponent);
}

Expected<double, ParseError> Parser::parse_exponent(bool positive, std::uint64_t significand,
                                                    int starting_exponent) {
  eat();  // 'e' or 'E'
  bool positive_exp = true;
  if (peek() == '+') {
    eat();
  } else if (peek() == '-') {
    eat();
    positive_exp = false;
  }
  if (index_ >= text_.size()) return error("EOF while parsing a value");
  int c = static_cast<unsigned char>(text_[index_++]);
  if (!is_digit(c)) return error("invalid number");
  int exp = c - '0';
  while (is_digit(peek())) {
    eat();
    int digit = text_[index_ - 1] - '0';
    // An exponent too large for int settles the result alone. A nonzero number with a huge
    // positive exponent is out of range; a huge negative exponent, or a zero significand, gives a
    // zero with the number's sign.
    if (overflows(exp, digit, std::numeric_limits<int>::max())) {
      if (significand != 0 && positive_exp) return error("number out of range");
      while (is_digit(peek())) eat();
      return positive ? 0.0 : -0.0;
    }
    exp = exp * 10 + digit;
  }
  // The sum is taken in long long so that a starting exponent near either int limit cannot
  // overflow; it is then clamped back into int.
  long long final_exp = positive_exp ? static_cast<long long>(starting_exponent) + exp
                                     : static_cast<long long>(starting_exponent) - exp;
  final_exp = std::clamp<long long>(final_exp, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
  return f64_from_parts(positive, significand, static_cast<int>(final_exp));
}

Expected<double, ParseError> Parser::f64_from_parts(bool positive, std::uint64_t significand,
                                                    int exponent) {
  const auto& pow10 = powers_of_ten();
  // significand becomes a double first, rounded when it has more than 53 bits. Then a single
  // multiply or divide by a table power finishes the job whenever the exponent is within 308.
  double f = static_cast<double>(significand);
  for (;;) {
    long long magnitude = exponent < 0 ? -static_cast<long long>(exponent) : exponent;
    if (magnitude < static_cast<long long>(pow10.size())) {
      double p = pow10[static_cast<std::size_t>(magnitude)];
      if (exponent >= 0) {
        f *= p;
        if (std::isinf(f)) return error("number out of range");
      } else {
        f /= p;
      }
      break;
    }
    // Beyond the table, zero stays zero at any exponent, and a larger positive exponent is out of
    // range. A negative one is brought nearer by dividing by 1e308 at a time: 1e-320 becomes
    // 1e-308 with exponent -12, then takes one more division.
    if (f == 0.0) break;
    if (exponent >= 0) return error("number out of range");
    f /= 1e308;
    exponent += 308;
  }
  return positive ? f : -f;
}

// ----- whole documents -------------------------------------------------------------

Expected<Value, ParseError> parse(std::string_view text) {
  // A whole document keeps repeated keys, and any text after the value other than white space is
  // an error.
  Parser p(text);
  TRY_ASSIGN(Value v, p.parse_value());
  TRY(p.expect_end());
  return v;
}

}  // namespace tessary::json
