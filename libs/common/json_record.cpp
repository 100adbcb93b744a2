/*
 * Reads typed records, enumerations and scalars from JSON along two paths: streaming through a
 * Parser, or walking a Value that has already been parsed. On the text path, read_record enters
 * one nesting level and hands the body to an array or object helper that calls each Field's
 * from_text reader. It then always looks for the closing bracket and leaves the level, and
 * positions any unplaced error at the parser's current place. On the value path, FieldValues::of
 * maps declared names to member pointers, and read_record checks every required field before
 * calling any from_value reader. The *_into factories bind both paths to one output reference, so
 * a caller declares a record's fields once for either source.
 */
#include "common/json_record.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/name_table.h"

namespace tessary::json {
namespace {

// Builds an unplaced length error; for example, found 1, expecting "struct X" and fields 3 gives
// "invalid length 1, expected struct X with 3 elements", and fields 1 gives the singular
// "element".
ParseError invalid_length(std::size_t found, std::string_view expecting, std::size_t fields) {
  return unplaced("invalid length " + std::to_string(found) + ", expected " +
                  std::string(expecting) + " with " + std::to_string(fields) +
                  (fields == 1 ? " element" : " elements"));
}

// Places an error that has no position yet at the reader's current place.
ParseError placed(const Parser& p, ParseError e) {
  if (is_unplaced(e)) return p.error(std::move(e.description));
  return e;
}

std::vector<std::string_view> field_names(std::span<const Field> fields) {
  std::vector<std::string_view> names;
  names.reserve(fields.size());
  for (const Field& field : fields) names.push_back(field.name);
  return names;
}

// Declared ahead because unknown_field needs the formatter, which is defined further down beside
// the variant readers.
std::string one_of(std::span<const std::string_view> names);

ParseError unknown_field(std::string_view key, std::span<const std::string_view> names) {
  return unplaced("unknown field `" + std::string(key) + "`, " + one_of(names));
}
ParseError unknown_field(std::string_view key, std::span<const Field> fields) {
  return unknown_field(key, field_names(fields));
}

ReadResult<void> read_field(Parser& p, const Field& field) {
  // A field with an empty text reader, such as any field from whole_unsigned_into, is reported by
  // name here instead of invoking an empty std::function.
  if (!field.read.from_text) return unplaced("field `" + std::string(field.name) + "` is not read from text");
  return field.read.from_text(p);
}

// Steps over what stands before the next member of a list or an object whose
// closing bracket `close` has already been looked for at `c`: a comma, unless
// no member has been read yet. Answers the byte that starts the member.
ReadResult<int> step_to_member(Parser& p, int c, bool& first, char close,
                               std::string_view eof_message) {
  // Traced on "[1,2]": the first member arrives with c='1' and first true, so first is cleared and
  // '1' is returned. The second arrives with c=',' and first false, so the comma is eaten and '2'
  // is returned. On "[1 2]" the second member has no comma and fails with "expected `,` or `]`".
  if (c == ',' && !first) {
    p.eat();
    c = p.skip_whitespace();
  } else if (c == -1) {
    return p.peek_error(std::string(eof_message));
  } else if (first) {
    first = false;
  } else {
    return p.peek_error(std::string("expected `,` or `") + close + "`");
  }
  // The caller has already checked for `close` before this call, so reaching `close` here means it
  // follows a comma, as in "[1,]".
  if (c == close) return p.peek_error("trailing comma");
  if (c == -1) return p.peek_error("EOF while parsing a value");
  return c;
}

// Reads at most fields.size() members, in declared order; anything after the last field is left
// for the caller's end_array.
ReadResult<void> read_fields_from_array(Parser& p, std::string_view expecting,
                                        std::span<const Field> fields, std::size_t min_fields) {
  bool first = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int c = p.skip_whitespace();
    // An early `]` ends the array only once min_fields members are in. With 3 fields and min 2,
    // "[a,b]" breaks at i=2, while "[a]" fails with "invalid length 1, expected … with 3
    // elements".
    if (c == ']' && i >= min_fields) break;
    if (c == ']') return invalid_length(i, expecting, fields.size());
    TRY(step_to_member(p, c, first, ']', "EOF while parsing a list"));
    TRY(read_field(p, fields[i]));
  }
  return {};
}

ReadResult<void> read_fields_from_object(Parser& p, std::span<const Field> fields,
                                         UnknownKeys unknown) {
  // Tracks known keys only; a repeated key that the record does not define is skipped each time
  // and never counted.
  std::vector<bool> seen(fields.size(), false);
  bool first = true;
  for (;;) {
    int c = p.skip_whitespace();
    if (c == '}') break;
    TRY_ASSIGN(c, step_to_member(p, c, first, '}', "EOF while parsing an object"));
    if (c != '"') return p.peek_error("key must be a string");
    p.eat();
    TRY_ASSIGN(std::string key, p.parse_string_body());
    // fields.size() serves as the "not found" mark; the scan keeps the last match if two fields
    // share a name.
    std::size_t index = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == key) index = i;
    }
    if (index == fields.size()) {
      if (unknown == UnknownKeys::Refuse) return unknown_field(key, fields);
      // A skipped key must still be followed by a colon and one well-formed value, which is parsed
      // and discarded.
      TRY(p.parse_object_colon());
      TRY(p.parse_value());  // a key this record does not define: skipped
      continue;
    }
    // Unplaced, so read_record positions it after looking for the closing brace.
    if (seen[index]) return unplaced("duplicate field `" + key + "`");
    seen[index] = true;
    TRY(p.parse_object_colon());
    TRY(read_field(p, fields[index]));
  }
  // Runs only after `}` has been reached, so every present field is read before any missing one is
  // reported.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && !fields[i].optional)
      return unplaced("missing field `" + std::string(fields[i].name) + "`");
  }
  return {};
}

// Chooses the wording by count: none gives "there are no variants", one gives "expected `a`", two
// give "expected `a` or `b`", and three give "expected one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  if (names.empty()) return "there are no variants";
  auto quoted = [](std::string_view n) {
    std::string s;
    s.push_back('`');
    s.append(n);
    s.push_back('`');
    return s;
  };
  if (names.size() == 1) return "expected " + quoted(names[0]);
  if (names.size() == 2) return "expected " + quoted(names[0]) + " or " + quoted(names[1]);
  std::string out = "expected one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(names[i]);
  }
  return out;
}

// A variant name whose opening quote is next; placed right after the string.
ReadResult<std::size_t> read_variant_name(Parser& p, std::span<const std::string_view> names) {
  // Unlike the other helpers, its failures are placed at once with p.error, after the name string
  // has been consumed.
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '"') return p.invalid_type("variant identifier");
  p.eat();
  TRY_ASSIGN(std::string name, p.parse_string_body());
  if (const std::optional<std::size_t> index = name_index(names, name)) return *index;
  return p.error(unknown_variant(name, names).description);
}

}  // namespace

// The opening bracket chooses the form: `[` reads fields by position, `{` reads them by key.
ReadResult<void> read_record(Parser& p, std::string_view expecting, std::span<const Field> fields,
                             std::size_t min_array_fields, UnknownKeys unknown) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[' && c != '{') return p.invalid_type(expecting);
  // Entered before the bracket is eaten and left only after the closing bracket is looked for, so
  // the nesting level is balanced even when the body fails.
  TRY(p.enter());
  p.eat();
  ReadResult<void> body = c == '[' ? read_fields_from_array(p, expecting, fields, min_array_fields)
                                   : read_fields_from_object(p, fields, unknown);
  // The closing bracket is looked for even after a failure; a failure of
  // the fields themselves takes precedence over one found here.
  ReadResult<void> end = c == '[' ? p.end_array() : p.end_object();
  p.leave();
  // The body's error wins; the end error is returned only when every field was read.
  if (!body.ok()) return placed(p, std::move(body).error());
  if (!end.ok()) return placed(p, std::move(end).error());
  return {};
}

// The first byte is checked before parsing, so a string or object gets "invalid type" at the place
// where it starts.
ReadResult<std::uint64_t> read_unsigned(Parser& p, std::uint64_t max, std::string_view expecting) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '-' && !(c >= '0' && c <= '9')) return p.invalid_type(expecting);
  TRY_ASSIGN(json::Value v, p.parse_value());
  // With max 255: 7 is returned, 300 is a UInt above max and falls through to "invalid value", and
  // 1.5 is a Float and gets "invalid type". Any other kind also ends in "invalid value".
  if (v.kind() == json::Kind::UInt) {
    std::uint64_t n = *v.as_u64();
    if (n <= max) return n;
  }
  if (v.kind() == json::Kind::Float) {
    return p.error("invalid type: " + json::describe_for_error(v) + ", expected " +
                   std::string(expecting));
  }
  return p.error("invalid value: " + json::describe_for_error(v) + ", expected " +
                 std::string(expecting));
}

ReadResult<std::string> read_string(Parser& p) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '"') return p.invalid_type("a string");
  p.eat();
  return p.parse_string_body();
}

// Accepts the bare string form "name" or the object form {"name": null}.
ReadResult<std::size_t> read_unit_variant(Parser& p, std::span<const std::string_view> names) {
  int c = p.skip_whitespace();
  if (c == '"') return read_variant_name(p, names);
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '{') return p.peek_error("expected value");
  TRY(p.enter());
  p.eat();
  TRY_ASSIGN(std::size_t index, read_variant_name(p, names));
  TRY(p.parse_object_colon());
  c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  // Only a value starting with `n` is taken; parse_value then checks the literal, so a misspelling
  // is reported by the parser.
  if (c != 'n') return p.invalid_type("unit");
  TRY(p.parse_value());
  // The level is left before the closing brace is checked, so both error returns below are placed
  // after the null.
  p.leave();
  c = p.skip_whitespace();
  if (c == '}') {
    p.eat();
    return index;
  }
  if (c == -1) return p.error("EOF while parsing an object");
  return p.error("expected value");
}

// Only peeks at the next byte; once an `n` is seen, the literal must parse, so text such as "nope"
// fails instead of answering false.
ReadResult<bool> read_null(Parser& p) {
  if (p.skip_whitespace() != 'n') return false;
  TRY(p.parse_value());
  return true;
}

// Takes elements until `]`, with the same comma and trailing-comma rules as the record array form;
// read_element is called once per element with the same parser.
ReadResult<void> read_sequence(Parser& p, const TextReader& read_element) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[') return p.invalid_type("a sequence");
  TRY(p.enter());
  p.eat();
  for (bool first = true;;) {
    c = p.skip_whitespace();
    if (c == ']') break;
    TRY(step_to_member(p, c, first, ']', "EOF while parsing a list"));
    TRY(read_element(p));
  }
  TRY(p.end_array());
  p.leave();
  return {};
}

// An unplaced error from the reader is placed wherever the parser stopped; only after success does
// expect_end refuse non-whitespace text after the value.
ReadResult<void> read_document(std::string_view text, const TextReader& read_value, Utf8 utf8) {
  Parser p(text, utf8);
  auto value = read_value(p);
  if (!value.ok()) return placed(p, std::move(value).error());
  return p.expect_end();
}

// ----- reading a parsed value -------------------------------------------------

namespace {

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// Returns an unplaced error, which fits the value path, where nothing has a position.
ReadResult<std::size_t> variant_index(std::string_view text,
                                      std::span<const std::string_view> variants) {
  if (const std::optional<std::size_t> index = name_index(variants, text)) return *index;
  return unexpected(unknown_variant(text, variants));
}

}  // namespace

ParseError invalid_type(const Value& value, std::string_view expected) {
  return unplaced("invalid type: " + describe_for_error(value) + ", expected " +
                  std::string(expected));
}

ParseError unknown_variant(std::string_view text, std::span<const std::string_view> variants) {
  return unplaced("unknown variant " + quoted(text) + ", " + one_of(variants));
}

// Every slot starts as nullptr; a slot stays null for an absent key or for a position past the end
// of a short array.
ReadResult<FieldValues> FieldValues::of(const Value& value, std::string_view expecting,
                                        std::span<const std::string_view> names,
                                        std::size_t required_in_array, UnknownKeys unknown) {
  FieldValues fields;
  fields.names_.assign(names.begin(), names.end());
  fields.values_.assign(names.size(), nullptr);
  if (const Object* object = value.if_object()) {
    if (unknown == UnknownKeys::Refuse) {
      // The unknown-key check covers all members before any count, so the first unknown key in
      // object order is reported even when a known key is also repeated.
      for (const auto& [key, member] : *object) {
        bool known = false;
        for (std::string_view name : names) known = known || name == key;
        if (!known) return unexpected(unknown_field(key, names));
      }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Counting, not just finding, lets a key that appears twice in the parsed object be refused.
      const std::size_t count = object->count(names[i]);
      if (count > 1) return unexpected(unplaced("duplicate field " + quoted(names[i])));
      if (count == 1) fields.values_[i] = object->find(names[i]);
    }
    return fields;
  }
  if (const Array* array = value.if_array()) {
    // With 3 names and required_in_array 2: [a] fails with "invalid length 1, expected … with 3
    // elements", [a,b] leaves slot 2 null, and [a,b,c,d] fails with "trailing characters".
    if (array->size() < required_in_array) {
      return unexpected(invalid_length(array->size(), expecting, names.size()));
    }
    if (array->size() > names.size()) return unexpected(unplaced("trailing characters"));
    for (std::size_t i = 0; i < array->size(); ++i) fields.values_[i] = &(*array)[i];
    return fields;
  }
  // Reached for every value that is neither an object nor an array, such as a string or a number.
  return unexpected(invalid_type(value, expecting));
}

ReadResult<const Value*> FieldValues::require(std::size_t index) const {
  // index must be below the number of names given to of; nothing checks it here.
  if (values_[index] == nullptr) return unexpected(unplaced("missing field " + quoted(names_[index])));
  return values_[index];
}

ReadResult<void> read_record(const Value& value, std::string_view expecting,
                             std::span<const Field> fields, std::size_t min_array_fields,
                             UnknownKeys unknown) {
  const std::vector<std::string_view> names = field_names(fields);
  // std::min turns the default kAllFields into fields.size(), so by default an array must hold
  // every field.
  TRY_ASSIGN(const FieldValues values,
             FieldValues::of(value, expecting, names, std::min(min_array_fields, fields.size()),
                             unknown));
  // Every missing field is reported before any field's value is judged.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // A first pass only checks presence, so for example an absent required field is reported even
    // when an earlier present field would fail its own reader.
    if (!fields[i].optional) TRY(values.require(i));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Value* field_value = values.get(i);
    if (field_value == nullptr) continue;
    // An empty value reader marks a text-only field; it is refused only when the field is actually
    // present.
    if (!fields[i].read.from_value) {
      return unexpected(unplaced("field " + quoted(fields[i].name) + " is not read from a value"));
    }
    TRY(fields[i].read.from_value(*field_value));
  }
  return {};
}

ReadResult<bool> read_bool(const Value& value) {
  if (const bool* b = value.if_bool()) return *b;
  return unexpected(invalid_type(value, "a boolean"));
}

ReadResult<std::string> read_string(const Value& value) {
  if (const std::string* s = value.if_string()) return *s;
  return unexpected(invalid_type(value, "a string"));
}

ReadResult<std::uint64_t> read_unsigned(const Value& value, std::uint64_t max,
                                        std::string_view expecting) {
  // is_integer turns a float away as a type error; as_u64 is empty for a value it cannot hold, and
  // that, like a number above max, is a value error.
  if (!value.is_integer()) return unexpected(invalid_type(value, expecting));
  const std::optional<std::uint64_t> number = value.as_u64();
  if (!number || *number > max) {
    return unexpected(unplaced("invalid value: " + describe_for_error(value) + ", expected " +
                               std::string(expecting)));
  }
  return *number;
}

ReadResult<std::uint64_t> read_whole_unsigned(const Value& value, std::uint64_t max,
                                              std::string_view expecting) {
  // Any number kind passes this check; whole_u64 then decides whether it stands for a whole value.
  if (!value.is_number()) return unexpected(invalid_type(value, expecting));
  const std::optional<std::uint64_t> number = value.whole_u64();
  if (number && *number <= max) return *number;
  // A fraction is of the wrong type; a whole number out of range, or one
  // beyond the whole values a fraction or an exponent may write, of the
  // wrong value.
  if (const Float* written = value.if_float(); written != nullptr && !written->whole) {
    return unexpected(invalid_type(value, expecting));
  }
  return unexpected(unplaced("invalid value: " + describe_for_error(value) + ", expected " +
                             std::string(expecting)));
}

// No range argument: the only bound is what as_i64 can hold.
ReadResult<std::int64_t> read_signed(const Value& value, std::string_view expecting) {
  if (!value.is_integer()) return unexpected(invalid_type(value, expecting));
  const std::optional<std::int64_t> number = value.as_i64();
  if (!number) {
    return unexpected(unplaced("invalid value: " + describe_for_error(value) + ", expected " +
                               std::string(expecting)));
  }
  return *number;
}

ReadResult<std::vector<std::string>> read_string_list(const Value& value) {
  const Array* array = value.if_array();
  if (array == nullptr) return unexpected(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  out.reserve(array->size());
  // Fails on the first element that is not a string; nothing built so far is returned.
  for (const Value& element : *array) {
    TRY_ASSIGN(std::string text, read_string(element));
    out.push_back(std::move(text));
  }
  return out;
}

ReadResult<std::size_t> read_unit_variant(const Value& value,
                                          std::span<const std::string_view> variants) {
  if (const std::string* text = value.if_string()) return variant_index(*text, variants);
  if (const Object* object = value.if_object()) {
    // The object must hold exactly one member: {} and {"a":null,"b":null} are both refused as
    // "invalid type".
    if (object->size() != 1) return unexpected(invalid_type(value, "a single variant name"));
    const auto& [key, member] = object->members().front();
    // The key is matched to a variant before its value is checked, so an unknown name is reported
    // ahead of a non-null member.
    TRY_ASSIGN(const std::size_t index, variant_index(key, variants));
    if (!member.is_null()) return unexpected(invalid_type(member, "unit variant"));
    return index;
  }
  return unexpected(invalid_type(value, "a variant name"));
}

namespace {

// A variant's name in errors: its text in upper camel case ("doh_attempt" is
// "DohAttempt").
std::string variant_type_name(std::string_view text) {
  // Underscores are dropped and the next character upper-cased by ascii_upper: "a__b" becomes
  // "AB", and a trailing underscore adds nothing.
  std::string name;
  bool word_start = true;
  for (char c : text) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    name.push_back(word_start ? ascii_upper(c) : c);
    word_start = false;
  }
  return name;
}

}  // namespace

ReadResult<std::size_t> read_tagged_variant(const Value& value, const TaggedEnum& form,
                                            const VariantFields& fields_of) {
  const Object* object = value.if_object();
  const Array* array = value.if_array();
  const Value* tag = nullptr;
  if (object != nullptr) {
    // The tag is counted among all keys, so it may stand anywhere in the object, but it must
    // appear once.
    const std::size_t tags = object->count(form.tag);
    if (tags == 0) return unexpected(unplaced("missing field " + quoted(form.tag)));
    if (tags > 1) return unexpected(unplaced("duplicate field " + quoted(form.tag)));
    tag = object->find(form.tag);
  } else if (array != nullptr) {
    if (array->empty()) {
      return unexpected(unplaced("invalid length 0, expected enum " + std::string(form.name)));
    }
    // In the array form the tag is always the first element; the fields follow from index 1.
    tag = &array->front();
  } else {
    return unexpected(invalid_type(value, "internally tagged enum " + std::string(form.name)));
  }
  const std::string* text = tag->if_string();
  if (text == nullptr) return unexpected(invalid_type(*tag, "variant identifier"));
  TRY_ASSIGN(const std::size_t index, variant_index(*text, form.variants));

  // fields_of is called only once the index is known, so it may bind each variant's own targets.
  const std::vector<Field> fields = fields_of(index);
  std::vector<const Value*> values(fields.size(), nullptr);
  if (object != nullptr) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::size_t count = object->count(fields[i].name);
      if (count == 0) return unexpected(unplaced("missing field " + quoted(fields[i].name)));
      if (count > 1) return unexpected(unplaced("duplicate field " + quoted(fields[i].name)));
      values[i] = object->find(fields[i].name);
    }
  } else {
    // The size excludes the tag. With 2 expected fields, ["doh_attempt", x] gives 1 and fails as
    // "invalid length 1, expected struct variant DnsMode::DohAttempt with 2 elements". A variant
    // with no fields gives the "unit variant" wording instead.
    const std::size_t given = array->size() - 1;
    if (given != fields.size()) {
      const std::string variant = std::string(form.name) + "::" + variant_type_name(*text);
      if (fields.empty()) {
        return unexpected(unplaced("invalid length " + std::to_string(given) +
                                   ", expected unit variant " + variant));
      }
      return unexpected(invalid_length(given, "struct variant " + variant, fields.size()));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) values[i] = &(*array)[i + 1];
  }
  // Runs only after every field has been located, so a missing or repeated key is found before any
  // reader can change its target.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].read.from_value) {
      return unexpected(unplaced("field " + quoted(fields[i].name) + " is not read from a value"));
    }
    TRY(fields[i].read.from_value(*values[i]));
  }
  return index;
}

// ----- fields read the same way from text and from a value --------------------

FieldReader bool_into(bool& out) {
  return FieldReader(
      [&out](Parser& p) -> ReadResult<void> {
        const int c = p.skip_whitespace();
        if (c == -1) return p.peek_error("EOF while parsing a value");
        // Only the first byte is checked here, and it also chooses the result, so out is written
        // only after parse_value has accepted the whole literal.
        if (c != 't' && c != 'f') return p.invalid_type("a boolean");
        TRY(p.parse_value());  // "true" or "false", or the fault of a misspelling
        out = c == 't';
        return {};
      },
      [&out](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(out, read_bool(value));
        return {};
      });
}

FieldReader string_into(std::string& out) {
  return FieldReader(
      [&out](Parser& p) -> ReadResult<void> {
        TRY_ASSIGN(out, read_string(p));
        return {};
      },
      [&out](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(out, read_string(value));
        return {};
      });
}

FieldReader string_list_into(std::vector<std::string>& out) {
  return FieldReader(
      [&out](Parser& p) -> ReadResult<void> {
        // The text path empties out first and appends as it reads, so a failure leaves the
        // elements read so far; the value path assigns out only on success.
        out.clear();
        return read_sequence(p, [&out](Parser& q) -> ReadResult<void> {
          TRY_ASSIGN(std::string text, read_string(q));
          out.push_back(std::move(text));
          return {};
        });
      },
      [&out](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(out, read_string_list(value));
        return {};
      });
}

FieldReader signed_into(std::int64_t& out, std::string_view expecting) {
  return FieldReader(
      [&out, expecting](Parser& p) -> ReadResult<void> {
        // The text path parses the whole value first and then applies the value-path check;
        // read_signed's unplaced error is placed by p.error at the position after the number.
        TRY_ASSIGN(const Value value, p.parse_value());
        auto number = read_signed(value, expecting);
        if (!number.ok()) return p.error(std::move(number).error().description);
        out = *number;
        return {};
      },
      [&out, expecting](const Value& value) -> ReadResult<void> {
        TRY_ASSIGN(out, read_signed(value, expecting));
        return {};
      });
}

}  // namespace tessary::json
