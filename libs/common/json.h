// The project's JSON value, reader and writer.
//
// Objects keep their members in insertion order. The reader keeps every
// member it reads, repeated keys included, so that record readers can refuse
// a repeated field; `find` answers the last member with a key, which is how a
// repeated key counts everywhere else. `set` replaces an existing member.
//
// The writer has two key orders: sorted (ascending byte order, used for
// responses and results) and as stored (insertion order, used for stored
// records that keep their declared field order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/expected.h"

namespace tessary::json {

class Value;
class Parser;
using Array = std::vector<Value>;

class Object {
 public:
  using Member = std::pair<std::string, Value>;

  // The value of the last member named `key`, or nullptr.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // How many members are named `key` (more than one only for read input).
  std::size_t count(std::string_view key) const;
  // Replaces the value of the last member named `key`, or appends it.
  Value& set(std::string key, Value value);
  // Appends a member without looking for an earlier one.
  void append(std::string key, Value value);
  // Makes room for `members` members, so that adding them moves none.
  void reserve(std::size_t members);
  // Overwrites every key and text inside with zeros (for values that held
  // secrets, before they are dropped).
  void wipe();

  bool empty() const;
  std::size_t size() const;
  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>::const_iterator begin() const;
  std::vector<Member>::const_iterator end() const;

 private:
  friend class Parser;  // builds members in place
  std::vector<Member> members_;
};

// A number read with a fraction or an exponent, or an integer that no 64-bit
// type holds (-0 among them): the double the reader makes of it, and whether
// the number is whole. Whole-ness is decided on the number's exact value,
// from its digits, point and exponent as written, never on the double: the
// double of 443.0000000000000001 is 443.0, yet the number is a fraction.
// When there is a whole value, the double is exactly it.
struct Float {
  double value = 0.0;
  // The exact value is a whole number, however large.
  bool whole = false;
  // That whole number, when it is at most kLargestWhole in magnitude.
  std::optional<std::int64_t> whole_value;

  // 2^53: up to it every integer is exactly a double, so that a whole value
  // and the double beside it name one integer.
  static constexpr std::int64_t kLargestWhole = std::int64_t{1} << 53;

  // A double taken as the number it is exactly (every double is a number
  // with a finite decimal expansion; infinities and NaN are not whole).
  static Float of(double d);
  // Numbers compare as their doubles, as they are written out.
  friend bool operator==(const Float& a, const Float& b) { return a.value == b.value; }
};

// The enumerators share their names with the types they stand for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
#pragma GCC diagnostic pop

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) { normalize(); }
  Value(std::int64_t i) : v_(i) { normalize(); }
  Value(std::uint64_t u) : v_(u) {}
  Value(double d) : v_(Float::of(d)) {}
  Value(Float f) : v_(f) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }
  // Any of the three number kinds.
  bool is_number() const;
  // A whole number read without fraction or exponent (Int or UInt).
  bool is_integer() const { return kind() == Kind::Int || kind() == Kind::UInt; }

  // Typed access; nullptr or nullopt when the value is of another kind.
  const bool* if_bool() const { return std::get_if<bool>(&v_); }
  const std::string* if_string() const { return std::get_if<std::string>(&v_); }
  std::string* if_string() { return std::get_if<std::string>(&v_); }
  const Array* if_array() const { return std::get_if<Array>(&v_); }
  Array* if_array() { return std::get_if<Array>(&v_); }
  const Object* if_object() const { return std::get_if<Object>(&v_); }
  Object* if_object() { return std::get_if<Object>(&v_); }
  const Float* if_float() const { return std::get_if<Float>(&v_); }
  // Integers that fit the type; floats never count.
  std::optional<std::int64_t> as_i64() const;
  std::optional<std::uint64_t> as_u64() const;
  // The integer a number stands for, however it is written: JSON has one
  // number type, so 8443, 8443.0, 8.443e3 and 844300e-2 are one value, and
  // -0 is 0. An integer written as such counts when it fits the type; one
  // written with a fraction or an exponent counts when its exact value is
  // whole and at most 2^53 in magnitude (Float::whole_value). nullopt for a
  // fraction however small (1.5, 443.0000000000000001, 1e-400), a number
  // that does not fit, and every other kind. Every integer a request carries
  // is read through these.
  std::optional<std::int64_t> whole_i64() const;
  std::optional<std::uint64_t> whole_u64() const;
  // Any number as a double.
  std::optional<double> as_f64() const;

  // Member of an object by key (last occurrence); nullptr otherwise.
  const Value* find(std::string_view key) const;

  // Overwrites every text inside (keys included) with zeros.
  void wipe();

  friend bool operator==(const Value& a, const Value& b);

 private:
  friend class Parser;  // builds values in place
  // Non-negative integers are always held as UInt, so equal numbers compare
  // equal whichever constructor made them.
  void normalize() {
    if (auto* i = std::get_if<std::int64_t>(&v_); i && *i >= 0)
      v_ = static_cast<std::uint64_t>(*i);
  }
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, Float, std::string, Array,
               Object>
      v_;
};

bool operator==(const Object& a, const Object& b);

inline bool Object::empty() const { return members_.empty(); }
inline std::size_t Object::size() const { return members_.size(); }
inline std::vector<Object::Member>::const_iterator Object::begin() const { return members_.begin(); }
inline std::vector<Object::Member>::const_iterator Object::end() const { return members_.end(); }

// ----- reading ---------------------------------------------------------------

// A reader failure: the description (for instance "expected value") and the
// 1-based line and byte column where it was found; line 0 when it was found
// in a value already parsed, which has no place in any text.
struct ParseError {
  std::string description;
  std::size_t line = 1;
  std::size_t column = 0;
  // "{description} at line {line} column {column}", or the description alone
  // without a place.
  std::string to_string() const;
};

// Arrays and objects may nest this deep, the outermost counting as one.
inline constexpr int kMaxNesting = 127;

// Reads one whole JSON text (surrounding JSON white space allowed). Input that
// is not valid UTF-8 inside strings is refused.
Expected<Value, ParseError> parse(std::string_view text);

// ----- writing ---------------------------------------------------------------

enum class KeyOrder : std::uint8_t { Sorted, AsStored };

// Compact JSON (no white space). Non-finite floats are written as null.
void write(std::string& out, const Value& value, KeyOrder order = KeyOrder::Sorted);
std::string to_string(const Value& value, KeyOrder order = KeyOrder::Sorted);
// A JSON string literal with the escaping of the compact form.
void write_string(std::string& out, std::string_view text);
// The shortest text that reads back as `d` (finite values only).
void write_double(std::string& out, double d);

}  // namespace tessary::json
