// Typed reading of stored records from parsed JSON values, shared by the
// policy set, its parts and the profile type. The rules are those of every
// stored record of the core: a record is an object (keys in any order,
// unknown keys skipped, a repeated known key refused) or an array of its
// field values in declared order; a plain enumeration is its variant text, or
// an object whose only key is that text holding null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"
#include "common/json.h"

namespace tessary::profiles {

// A reader failure: what was wrong ("missing field `mode`", "unknown variant
// `x`, expected one of ..."), and where in the text, when known (line 0
// means no position: the fault was found in a value already read).
struct ReadError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // The message, then " at line L column C" when the position is known.
  std::string to_string() const;
};

template <class T>
using ReadResult = Expected<T, ReadError>;

namespace record {

// Parses a whole JSON text (white space around it allowed, nothing else).
ReadResult<json::Value> parse_text(std::string_view text);

// "invalid type: {what the value is}, expected {expected}".
ReadError invalid_type(const json::Value& value, std::string_view expected);
// "unknown variant `{text}`, expected ..." naming every variant.
ReadError unknown_variant(std::string_view text, std::span<const std::string_view> variants);

// The field values of a record, by declared index; absent fields are
// nullptr. `required_in_array` is how many values an array must hold at
// least; more than `names.size()` values fail ("trailing characters").
class Fields {
 public:
  static ReadResult<Fields> of(const json::Value& value, std::string_view record_name,
                               std::span<const std::string_view> names,
                               std::size_t required_in_array);

  const json::Value* get(std::size_t index) const { return values_[index]; }
  // The field's value, or "missing field `{name}`".
  ReadResult<const json::Value*> require(std::size_t index) const;

 private:
  std::span<const std::string_view> names_;
  std::vector<const json::Value*> values_;
};

ReadResult<bool> read_bool(const json::Value& value);
ReadResult<std::string> read_string(const json::Value& value);
ReadResult<std::uint32_t> read_u32(const json::Value& value);
ReadResult<std::vector<std::string>> read_string_list(const json::Value& value);

// The index of a plain enumeration's variant in `variants`.
ReadResult<std::size_t> read_unit_variant(const json::Value& value,
                                          std::span<const std::string_view> variants);

// A variant of an enumeration tagged by the key "mode", with the text of its
// one field (empty for variants without one). `field_names[i]` is the field
// key of variant i, or empty when it has none.
struct TaggedVariant {
  std::size_t index = 0;
  std::string field;
};
ReadResult<TaggedVariant> read_tagged_variant(const json::Value& value,
                                              std::span<const std::string_view> variants,
                                              std::span<const std::string_view> field_names);

}  // namespace record
}  // namespace tessary::profiles
