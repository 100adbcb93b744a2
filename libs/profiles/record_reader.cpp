#include "profiles/record_reader.h"

#include "common/json_parser.h"

namespace tessary::profiles {

std::string ReadError::to_string() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

namespace record {

namespace {

ReadError error(std::string message) { return ReadError{std::move(message), 0, 0}; }

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

}  // namespace

ReadResult<json::Value> parse_text(std::string_view text) {
  auto value = json::parse(text);
  if (!value.ok()) {
    const json::ParseError& e = value.error();
    return unexpected(ReadError{e.description, e.line, e.column});
  }
  return std::move(value).value();
}

ReadError invalid_type(const json::Value& value, std::string_view expected) {
  return error("invalid type: " + json::describe_for_error(value) + ", expected " +
               std::string(expected));
}

// With one variant the message reads "expected `a`", with two "expected `a` or `b`", and with more
// "expected one of `a`, `b`, `c`".
ReadError unknown_variant(std::string_view text, std::span<const std::string_view> variants) {
  std::string message = "unknown variant " + quoted(text) + ", expected ";
  if (variants.size() == 1) {
    message += quoted(variants[0]);
  } else if (variants.size() == 2) {
    message += quoted(variants[0]) + " or " + quoted(variants[1]);
  } else {
    message += "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i != 0) message += ", ";
      message += quoted(variants[i]);
    }
  }
  return error(std::move(message));
}

ReadResult<Fields> Fields::of(const json::Value& value, std::string_view record_name,
                              std::span<const std::string_view> names,
                              std::size_t required_in_array) {
  Fields fields;
  fields.names_ = names;
  // Every slot starts as nullptr, so an absent key later reads as missing in `require`. Keys of
  // the object that are not in `names` are never looked at.
  fields.values_.assign(names.size(), nullptr);
  if (const json::Object* object = value.if_object()) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t count = object->count(names[i]);
      // A count above one shows the parsed object kept a repeated key; such an object is refused
      // rather than taking either value.
      if (count > 1) return unexpected(error("duplicate field " + quoted(names[i])));
      if (count == 1) fields.values_[i] = object->find(names[i]);
    }
    return fields;
  }
  if (const json::Array* array = value.if_array()) {
    // Example with three names and required_in_array 2: an array of 1 gives "invalid length 1,
    // expected struct X with 3 elements". An array of 4 gives "trailing characters". An array of 2
    // leaves the third slot nullptr.
    if (array->size() < required_in_array) {
      return unexpected(error("invalid length " + std::to_string(array->size()) +
                              ", expected struct " + std::string(record_name) + " with " +
                              std::to_string(names.size()) + " elements"));
    }
    if (array->size() > names.size()) return unexpected(error("trailing characters"));
    for (std::size_t i = 0; i < array->size(); ++i) fields.values_[i] = &(*array)[i];
    return fields;
  }
  return unexpected(invalid_type(value, "struct " + std::string(record_name)));
}

ReadResult<const json::Value*> Fields::require(std::size_t index) const {
  if (values_[index] == nullptr) return unexpected(error("missing field " + quoted(names_[index])));
  return values_[index];
}

ReadResult<bool> read_bool(const json::Value& value) {
  if (const bool* b = value.if_bool()) return *b;
  return unexpected(invalid_type(value, "a boolean"));
}

ReadResult<std::string> read_string(const json::Value& value) {
  if (const std::string* s = value.if_string()) return *s;
  return unexpected(invalid_type(value, "a string"));
}

ReadResult<std::uint32_t> read_u32(const json::Value& value) {
  if (!value.is_integer()) return unexpected(invalid_type(value, "u32"));
  const std::optional<std::uint64_t> number = value.as_u64();
  // Fails when `as_u64` gives no value or the value is above 4294967295. An integer outside that
  // range gets "invalid value" rather than "invalid type".
  if (!number || *number > 0xffffffffULL) {
    return unexpected(error("invalid value: " + json::describe_for_error(value) + ", expected u32"));
  }
  return static_cast<std::uint32_t>(*number);
}

ReadResult<std::vector<std::string>> read_string_list(const json::Value& value) {
  const json::Array* array = value.if_array();
  if (array == nullptr) return unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(array->size());
  for (const json::Value& element : *array) {
    // The first element that is not a string fails the whole list.
    TRY_ASSIGN(std::string text, read_string(element));
    out.push_back(std::move(text));
  }
  return out;
}

namespace {

ReadResult<std::size_t> variant_index(std::string_view text,
                                      std::span<const std::string_view> variants) {
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i] == text) return i;
  }
  return unexpected(unknown_variant(text, variants));
}

}  // namespace

ReadResult<std::size_t> read_unit_variant(const json::Value& value,
                                          std::span<const std::string_view> variants) {
  if (const std::string* text = value.if_string()) return variant_index(*text, variants);
  if (const json::Object* object = value.if_object()) {
    // For example, {"work": null} yields the index of "work", {"work": 1} fails with "unit
    // variant", and an object with zero keys or two keys fails.
    if (object->size() != 1) return unexpected(invalid_type(value, "a single variant name"));
    const auto& [key, member] = object->members().front();
    TRY_ASSIGN(const std::size_t index, variant_index(key, variants));
    if (!member.is_null()) return unexpected(invalid_type(member, "unit variant"));
    return index;
  }
  return unexpected(invalid_type(value, "a variant name"));
}

ReadResult<TaggedVariant> read_tagged_variant(const json::Value& value,
                                              std::span<const std::string_view> variants,
                                              std::span<const std::string_view> field_names) {
  TaggedVariant out;
  if (const json::Object* object = value.if_object()) {
    // The tag key is always "mode", and it must appear exactly once.
    const std::size_t tags = object->count("mode");
    if (tags == 0) return unexpected(error("missing field `mode`"));
    if (tags > 1) return unexpected(error("duplicate field `mode`"));
    const json::Value& tag = *object->find("mode");
    const std::string* text = tag.if_string();
    if (text == nullptr) return unexpected(invalid_type(tag, "variant identifier"));
    TRY_ASSIGN(out.index, variant_index(*text, variants));
    const std::string_view field = field_names[out.index];
    // For a variant without a field, the result's field stays empty.
    if (field.empty()) return out;  // any other key is ignored
    const std::size_t count = object->count(field);
    if (count == 0) return unexpected(error("missing field " + quoted(field)));
    if (count > 1) return unexpected(error("duplicate field " + quoted(field)));
    TRY_ASSIGN(out.field, read_string(*object->find(field)));
    return out;
  }
  if (const json::Array* array = value.if_array()) {
    // The array form is [name] for a variant without a field, or [name, field] for one with a
    // field.
    if (array->empty()) {
      return unexpected(error("invalid length 0, expected a variant name and its field"));
    }
    const std::string* text = (*array)[0].if_string();
    if (text == nullptr) return unexpected(invalid_type((*array)[0], "variant identifier"));
    TRY_ASSIGN(out.index, variant_index(*text, variants));
    // One element is wanted when the variant has no field, two when it has one.
    const std::size_t wanted = field_names[out.index].empty() ? 1 : 2;
    if (array->size() < wanted) {
      return unexpected(error("invalid length " + std::to_string(array->size()) +
                              ", expected a variant name and its field"));
    }
    if (array->size() > wanted) return unexpected(error("trailing characters"));
    if (wanted == 2) {
      TRY_ASSIGN(out.field, read_string((*array)[1]));
    }
    return out;
  }
  return unexpected(invalid_type(value, "internally tagged enum"));
}

}  // namespace record
}  // namespace tessary::profiles
