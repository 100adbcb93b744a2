// The streaming JSON reader underneath json::parse, exposed for readers of
// typed records that must report problems at the exact place they meet them
// (the request line reader is one).
//
// Positions follow one convention throughout: `error` names the byte just
// consumed, `peek_error` the byte about to be read (the last byte of the text
// when the text has ended). Columns count bytes from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tessary::json {

// Whether the text has already been found to be valid UTF-8 as a whole (a
// request line is, before it is read), so strings need no check of their own.
enum class Utf8 : std::uint8_t { Unchecked, Checked };

// What an object read by parse_value may hold twice: every member is Kept
// (Object::find answers the last), or a key given twice is Refused in every
// object inside the value ("duplicate field `{key}`", placed at the repeated
// key, the key repeated without user information).
enum class RepeatedKeys : std::uint8_t { Kept, Refused };

class RepeatedKeyCheck;

class Parser {
 public:
  explicit Parser(std::string_view text, Utf8 utf8 = Utf8::Unchecked)
      : text_(text), checked_utf8_(utf8 == Utf8::Checked) {}

  // Skips JSON white space (space, tab, line feed, carriage return) and
  // returns the next byte, or -1 at the end of the text.
  int skip_whitespace();
  int peek() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1; }
  void eat() { ++index_; }
  std::size_t index() const { return index_; }

  ParseError error(std::string description) const;
  ParseError peek_error(std::string description) const;

  // Reads any value at the cursor, white space first. What was read of a
  // value that fails is wiped before it is dropped: request parameters may
  // hold secrets.
  Expected<Value, ParseError> parse_value(RepeatedKeys repeated = RepeatedKeys::Kept);
  // Reads a string whose opening quote has just been consumed.
  Expected<std::string, ParseError> parse_string_body();
  // Consumes the value at the cursor (white space already skipped) and
  // returns an "invalid type: {what}, expected {expected}" error describing
  // it, positioned after it; a malformed value gives its own error instead.
  ParseError invalid_type(std::string_view expected);
  // After a whole document: only white space may follow.
  Expected<void, ParseError> expect_end();
  // ':' between an object key and its value.
  Expected<void, ParseError> parse_object_colon();
  // Closing brackets after a typed reader has taken what it wanted.
  Expected<void, ParseError> end_array();
  Expected<void, ParseError> end_object();

  // The nesting budget: `enter` before consuming an opening bracket (fails
  // with "recursion limit exceeded" at the bracket), `leave` after its close.
  Expected<void, ParseError> enter();
  void leave() { ++remaining_depth_; }

  // A description made without a position gets the current one.
  ParseError at_current(std::string description) const { return error(std::move(description)); }

 private:
  // The bytes of a string whose opening quote has just been consumed, when
  // it holds no escape and no fault: the cursor then stands after its
  // closing quote. Otherwise nothing, and the cursor has not moved.
  std::optional<std::string_view> plain_string();
  // Any string, escapes decoded, faults reported where they stand.
  Expected<void, ParseError> parse_general_string(std::string& out);
  Expected<void, ParseError> parse_ident(std::string_view rest);
  Expected<Value, ParseError> parse_number(bool positive);
  Expected<double, ParseError> parse_long_integer(bool positive, std::uint64_t significand);
  Expected<double, ParseError> parse_decimal(bool positive, std::uint64_t significand, int exponent);
  Expected<double, ParseError> parse_exponent(bool positive, std::uint64_t significand, int exponent);
  Expected<double, ParseError> f64_from_parts(bool positive, std::uint64_t significand, int exponent);
  Expected<void, ParseError> parse_escape(std::string& out);
  Expected<unsigned, ParseError> decode_hex_escape();
  // Values are built where they will stay, not moved up from below.
  Expected<void, ParseError> parse_value_into(Value& out);
  Expected<void, ParseError> parse_array_body(Array& items);
  Expected<void, ParseError> parse_object_body(Object& object);
  // The members of an object up to its closing bracket; with a `check`, each
  // key is checked against the earlier ones as soon as it is read.
  Expected<void, ParseError> parse_members(std::vector<Object::Member>& members,
                                           RepeatedKeyCheck* check);

  std::string_view text_;
  bool checked_utf8_;
  std::size_t index_ = 0;
  int remaining_depth_ = kMaxNesting + 1;
  bool refuse_repeated_keys_ = false;
};

// The description of a value in "invalid type" errors: "integer `5`",
// "floating point `1.5`", "boolean `true`", "null", "string \"x\"", "map",
// "sequence".
std::string describe_for_error(const Value& value);

}  // namespace tessary::json
