// The one reader of typed records: every stored format and every structured
// request parameter is read through it, from JSON text as it streams by (so
// that each problem is reported where the reader meets it) or from a value
// that has already been parsed.
//
// A record is read from an object (keys in any order, unknown keys skipped
// unless the record refuses them, a repeated known key refused, missing keys
// refused unless optional) or from an array of its fields in declared order.
// A plain enumeration is its variant text, or an object whose only key is
// that text holding null.
//
// Errors found in a parsed value, and errors raised by a field's own checks,
// carry no position (line 0); when reading text, the enclosing record places
// them where it stands once it has looked for its closing bracket.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/json_parser.h"

namespace tessary::json {

template <class T>
using ReadResult = Expected<T, ParseError>;

// An error that the enclosing record positions.
inline ParseError unplaced(std::string description) { return ParseError{std::move(description), 0, 0}; }
inline bool is_unplaced(const ParseError& e) { return e.line == 0; }

using TextReader = std::function<ReadResult<void>(Parser&)>;
using ValueReader = std::function<ReadResult<void>(const Value&)>;

// How one field is read: from text, from a parsed value, or both. A field
// given only a text reader belongs to a record that is only ever read from
// text (a request line, a sealed record).
struct FieldReader {
  TextReader from_text;
  ValueReader from_value;

  FieldReader(TextReader text, ValueReader value) : from_text(std::move(text)), from_value(std::move(value)) {}
  template <class F>
    requires std::is_invocable_r_v<ReadResult<void>, F&, Parser&>
  FieldReader(F read) : from_text(std::move(read)) {}  // NOLINT: a text-only field
};

struct Field {
  std::string_view name;
  FieldReader read;
  bool optional = false;  // absent from an object means "none"
};

// Whether keys a record does not define are skipped or refused.
enum class UnknownKeys : std::uint8_t { Skip, Refuse };

inline constexpr std::size_t kAllFields = std::numeric_limits<std::size_t>::max();

// ----- reading text -----------------------------------------------------------

// `expecting` is the record's description, e.g. "struct SealedBlob". The
// array form must hold at least `min_array_fields` values (all fields when
// left out); an array that stops earlier fails with "invalid length".
ReadResult<void> read_record(Parser& p, std::string_view expecting, std::span<const Field> fields,
                             std::size_t min_array_fields = kAllFields,
                             UnknownKeys unknown = UnknownKeys::Skip);

ReadResult<std::uint64_t> read_unsigned(Parser& p, std::uint64_t max, std::string_view expecting);
ReadResult<std::string> read_string(Parser& p);
// A unit enumeration; returns the index of the name in `names`.
ReadResult<std::size_t> read_unit_variant(Parser& p, std::span<const std::string_view> names);
// Consumes a null and answers true; anything else is left unread (false).
ReadResult<bool> read_null(Parser& p);
// A JSON array whose elements `read_element` takes one by one.
ReadResult<void> read_sequence(Parser& p, const TextReader& read_element);

// Reads one whole text with `read_value`, allowing only white space after it.
ReadResult<void> read_document(std::string_view text, const TextReader& read_value,
                               Utf8 utf8 = Utf8::Unchecked);

// ----- reading a parsed value -------------------------------------------------

ReadResult<void> read_record(const Value& value, std::string_view expecting,
                             std::span<const Field> fields,
                             std::size_t min_array_fields = kAllFields,
                             UnknownKeys unknown = UnknownKeys::Skip);

// "invalid type: {what the value is}, expected {expected}".
ParseError invalid_type(const Value& value, std::string_view expected);
// "unknown variant `{text}`, expected ..." naming every variant.
ParseError unknown_variant(std::string_view text, std::span<const std::string_view> variants);

// The field values of a record, by declared index; absent fields are
// nullptr. `required_in_array` is how many values an array must hold at
// least; more than `names.size()` values fail ("trailing characters").
class FieldValues {
 public:
  static ReadResult<FieldValues> of(const Value& value, std::string_view expecting,
                                    std::span<const std::string_view> names,
                                    std::size_t required_in_array,
                                    UnknownKeys unknown = UnknownKeys::Skip);

  const Value* get(std::size_t index) const { return values_[index]; }
  // The field's value, or "missing field `{name}`".
  ReadResult<const Value*> require(std::size_t index) const;

 private:
  std::vector<std::string_view> names_;
  std::vector<const Value*> values_;
};

ReadResult<bool> read_bool(const Value& value);
ReadResult<std::string> read_string(const Value& value);
// A JSON integer from 0 to `max`, written as one: stored records and signed
// manifests keep their integers in that one form.
ReadResult<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max,
                                        std::string_view expecting);
// A number from 0 to `max` read by its value, as every integer of a request
// parameter is (Value::whole_u64: 80.0 and 8e1 are 80).
ReadResult<std::uint64_t> read_whole_unsigned(const Value& value, std::uint64_t max,
                                              std::string_view expecting);
ReadResult<std::int64_t> read_signed(const Value& value, std::string_view expecting);
ReadResult<std::vector<std::string>> read_string_list(const Value& value);
ReadResult<std::size_t> read_unit_variant(const Value& value,
                                          std::span<const std::string_view> variants);

// An enumeration whose variant is named by a tag: an object whose key `tag`
// (at any place) holds the variant's text, with the variant's fields under
// their own keys beside it and every other key ignored; or an array of the
// variant's text followed by its fields in order. Every field of a variant
// is required. In errors the enumeration goes by `name` and a variant by its
// text in upper camel case ("struct variant DnsMode::DohAttempt").
struct TaggedEnum {
  std::string_view name;                       // "DnsMode"
  std::string_view tag;                        // "mode"
  std::span<const std::string_view> variants;  // the variants' texts, by index
};

// The fields of the variant with the given index, bound to the target.
using VariantFields = std::function<std::vector<Field>(std::size_t)>;

// Reads the variant that `value` names and then its fields; answers the
// variant's index. Every field is looked up (a missing or repeated key
// refused) before any is read.
ReadResult<std::size_t> read_tagged_variant(const Value& value, const TaggedEnum& form,
                                            const VariantFields& fields_of);

// ----- fields read the same way from text and from a value --------------------

FieldReader bool_into(bool& out);
FieldReader string_into(std::string& out);
FieldReader string_list_into(std::vector<std::string>& out);
// A JSON integer from 0 to the largest value of `Int`; `expecting` names
// the type in errors, e.g. "u32".
template <std::unsigned_integral Int>
FieldReader unsigned_into(Int& out, std::string_view expecting) {
  constexpr std::uint64_t kMax = std::numeric_limits<Int>::max();
  return FieldReader(
      [&out, expecting](Parser& p) -> ReadResult<void> {
        TRY_ASSIGN(const std::uint64_t n, read_unsigned(p, kMax, expecting));
        out = static_cast<Int>(n);
        return {};
      },
      [&out, expecting](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(const std::uint64_t n, read_unsigned(value, kMax, expecting));
        out = static_cast<Int>(n);
        return {};
      });
}
// A JSON integer in the range of i64.
FieldReader signed_into(std::int64_t& out, std::string_view expecting);
// A field of a request parameter's record (never read from text): a number
// from 0 to the largest value of `Int`, read by its value.
template <std::unsigned_integral Int>
FieldReader whole_unsigned_into(Int& out, std::string_view expecting) {
  constexpr std::uint64_t kMax = std::numeric_limits<Int>::max();
  return FieldReader(TextReader(), [&out, expecting](const Value& value) -> ReadResult<void> {
    TRY_ASSIGN(const std::uint64_t n, read_whole_unsigned(value, kMax, expecting));
    out = static_cast<Int>(n);
    return {};
  });
}

template <class Enum>
FieldReader unit_variant_into(Enum& out, std::span<const std::string_view> names) {
  return FieldReader(
      [&out, names](Parser& p) -> ReadResult<void> {
        TRY_ASSIGN(const std::size_t index, read_unit_variant(p, names));
        out = static_cast<Enum>(index);
        return {};
      },
      [&out, names](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(const std::size_t index, read_unit_variant(value, names));
        out = static_cast<Enum>(index);
        return {};
      });
}

// null (none), or a value read by the field reader that `reader_of` binds to
// the optional's new value.
template <class T, class ReaderOf>
FieldReader nullable_into(std::optional<T>& out, ReaderOf reader_of) {
  return FieldReader(
      [&out, reader_of](Parser& p) -> ReadResult<void> {
        TRY_ASSIGN(const bool is_null, read_null(p));
        if (is_null) {
          out.reset();
          return {};
        }
        return reader_of(out.emplace()).from_text(p);
      },
      [&out, reader_of](const Value& value) -> ReadResult<void> {
        if (value.is_null()) {
          out.reset();
          return {};
        }
        return reader_of(out.emplace()).from_value(value);
      });
}

// null (none) or an unsigned integer up to u32's range.
inline FieldReader optional_u32_into(std::optional<std::uint32_t>& out) {
  return nullable_into(out, [](std::uint32_t& value) { return unsigned_into(value, "u32"); });
}
// null (none) or a string.
inline FieldReader optional_string_into(std::optional<std::string>& out) {
  return nullable_into(out, [](std::string& value) { return string_into(value); });
}

// A nested record; `make_fields()` returns the fields bound to the target.
template <class MakeFields>
FieldReader record_into(std::string_view expecting, MakeFields make_fields,
                        std::size_t min_array_fields = kAllFields) {
  return FieldReader(
      [=](Parser& p) {
        const auto fields = make_fields();
        return read_record(p, expecting, fields, min_array_fields);
      },
      [=](const Value& value) {
        const auto fields = make_fields();
        return read_record(value, expecting, fields, min_array_fields);
      });
}

// A value read whole and then checked by `from_value` (a tagged enumeration,
// whose tag may stand anywhere among its keys); when reading text, a fault is
// placed by the enclosing record.
template <class T>
FieldReader parsed_into(T& out, ReadResult<T> (*from_value)(const Value&)) {
  return FieldReader(
      [&out, from_value](Parser& p) -> ReadResult<void> {
        TRY_ASSIGN(const Value value, p.parse_value());
        TRY_ASSIGN(out, from_value(value));
        return {};
      },
      [&out, from_value](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(out, from_value(value));
        return {};
      });
}

// A JSON array of records; `fields_of(element)` returns the fields bound to
// one element.
template <class T, class FieldsOf>
FieldReader record_list_into(std::vector<T>& out, std::string_view expecting, FieldsOf fields_of,
                             UnknownKeys unknown = UnknownKeys::Skip) {
  return FieldReader(
      [&out, expecting, fields_of, unknown](Parser& p) {
        out.clear();
        return read_sequence(p, [&](Parser& q) {
          const auto fields = fields_of(out.emplace_back());
          return read_record(q, expecting, fields, kAllFields, unknown);
        });
      },
      [&out, expecting, fields_of, unknown](const Value& value) -> ReadResult<void> {
        const Array* array = value.if_array();
        if (array == nullptr) return unexpected(invalid_type(value, "a sequence"));
        out.assign(array->size(), T{});
        for (std::size_t i = 0; i < array->size(); ++i) {
          const auto fields = fields_of(out[i]);
          TRY(read_record((*array)[i], expecting, fields, kAllFields, unknown));
        }
        return {};
      });
}

}  // namespace tessary::json
