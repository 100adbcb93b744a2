#include "common/json_record.h"

namespace tessary::json {
namespace {

// Places an error that has no position yet at the reader's current place.
ParseError placed(const Parser& p, ParseError e) {
  if (is_unplaced(e)) return p.error(std::move(e.description));
  return e;
}

ReadResult<void> read_fields_from_array(Parser& p, std::string_view expecting,
                                        std::span<const Field> fields, std::size_t min_fields) {
  bool first = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int c = p.skip_whitespace();
    if (c == ']' && i >= min_fields) break;
    if (c == ']') {
      return unplaced("invalid length " + std::to_string(i) + ", expected " +
                      std::string(expecting) + " with " + std::to_string(fields.size()) +
                      (fields.size() == 1 ? " element" : " elements"));
    }
    if (c == ',' && !first) {
      p.eat();
      c = p.skip_whitespace();
    } else if (c == -1) {
      return p.peek_error("EOF while parsing a list");
    } else if (first) {
      first = false;
    } else {
      return p.peek_error("expected `,` or `]`");
    }
    if (c == ']') return p.peek_error("trailing comma");
    if (c == -1) return p.peek_error("EOF while parsing a value");
    TRY(fields[i].read(p));
  }
  return {};
}

ReadResult<void> read_fields_from_object(Parser& p, std::span<const Field> fields) {
  std::vector<bool> seen(fields.size(), false);
  bool first = true;
  for (;;) {
    int c = p.skip_whitespace();
    if (c == '}') break;
    if (c == ',' && !first) {
      p.eat();
      c = p.skip_whitespace();
    } else if (c == -1) {
      return p.peek_error("EOF while parsing an object");
    } else if (first) {
      first = false;
    } else {
      return p.peek_error("expected `,` or `}`");
    }
    if (c == '}') return p.peek_error("trailing comma");
    if (c == -1) return p.peek_error("EOF while parsing a value");
    if (c != '"') return p.peek_error("key must be a string");
    p.eat();
    TRY_ASSIGN(std::string key, p.parse_string_body());
    std::size_t index = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == key) index = i;
    }
    if (index == fields.size()) {
      TRY(p.parse_object_colon());
      TRY(p.parse_value());  // a key this record does not define: skipped
      continue;
    }
    if (seen[index]) return unplaced("duplicate field `" + key + "`");
    seen[index] = true;
    TRY(p.parse_object_colon());
    TRY(fields[index].read(p));
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && !fields[i].optional)
      return unplaced("missing field `" + std::string(fields[i].name) + "`");
  }
  return {};
}

std::string one_of(const std::vector<std::string_view>& names) {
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
ReadResult<std::size_t> read_variant_name(Parser& p, const std::vector<std::string_view>& names) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '"') return p.invalid_type("variant identifier");
  p.eat();
  TRY_ASSIGN(std::string name, p.parse_string_body());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return p.error("unknown variant `" + name + "`, " + one_of(names));
}

}  // namespace

ReadResult<void> read_record(Parser& p, std::string_view expecting, std::span<const Field> fields,
                             std::size_t min_array_fields) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[' && c != '{') return p.invalid_type(expecting);
  TRY(p.enter());
  p.eat();
  ReadResult<void> body = c == '[' ? read_fields_from_array(p, expecting, fields, min_array_fields)
                                   : read_fields_from_object(p, fields);
  // The closing bracket is looked for even after a failure; a failure of
  // the fields themselves takes precedence over one found here.
  ReadResult<void> end = c == '[' ? p.end_array() : p.end_object();
  p.leave();
  if (!body.ok()) return placed(p, std::move(body).error());
  if (!end.ok()) return placed(p, std::move(end).error());
  return {};
}

ReadResult<std::uint64_t> read_unsigned(Parser& p, std::uint64_t max, std::string_view expecting) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '-' && !(c >= '0' && c <= '9')) return p.invalid_type(expecting);
  TRY_ASSIGN(json::Value v, p.parse_value());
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

ReadResult<std::size_t> read_unit_enum(Parser& p, const std::vector<std::string_view>& names) {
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
  if (c != 'n') return p.invalid_type("unit");
  TRY(p.parse_value());
  p.leave();
  c = p.skip_whitespace();
  if (c == '}') {
    p.eat();
    return index;
  }
  if (c == -1) return p.error("EOF while parsing an object");
  return p.error("expected value");
}

ReadResult<bool> read_null(Parser& p) {
  if (p.skip_whitespace() != 'n') return false;
  TRY(p.parse_value());
  return true;
}

ReadResult<void> read_document(std::string_view text,
                               const std::function<ReadResult<void>(Parser&)>& read_value) {
  Parser p(text);
  auto value = read_value(p);
  if (!value.ok()) return placed(p, std::move(value).error());
  return p.expect_end();
}

}  // namespace tessary::json
