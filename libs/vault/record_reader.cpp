#include "vault/record_reader.h"

#include "common/base64.h"

namespace tessary::vault::records {
namespace {

// Places an error that has no position yet at the reader's current place.
ParseError placed(const Parser& p, ParseError e) {
  if (is_unplaced(e)) return p.error(std::move(e.description));
  return e;
}

ReadResult<void> read_fields_from_array(Parser& p, std::string_view expecting,
                                        const std::vector<Field>& fields) {
  bool first = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    int c = p.skip_whitespace();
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

ReadResult<void> read_fields_from_object(Parser& p, const std::vector<Field>& fields) {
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

ReadResult<void> read_record(Parser& p, std::string_view expecting, const std::vector<Field>& fields) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[' && c != '{') return p.invalid_type(expecting);
  TRY(p.enter());
  p.eat();
  ReadResult<void> body = c == '[' ? read_fields_from_array(p, expecting, fields)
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

ReadResult<Bytes> read_base64(Parser& p) {
  TRY_ASSIGN(std::string text, read_string(p));
  auto bytes = decode_base64(text);
  if (!bytes.ok()) return unplaced("invalid base64: " + bytes.error().to_string());
  return std::move(bytes).value();
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct UuidFault {
  std::string reason;
};

// The 32 hex digits of a UUID in one of its text forms (plain, hyphenated,
// braced, "urn:uuid:" prefixed), or the reason it is not one.
Expected<std::string, UuidFault> uuid_digits(std::string_view text) {
  std::string_view body = text;
  std::size_t offset = 0;
  bool plain_allowed = true;
  if (body.size() >= 2 && body.front() == '{' && body.back() == '}') {
    body = body.substr(1, body.size() - 2);
    offset = 1;
    plain_allowed = false;
  } else if (body.starts_with("urn:uuid:")) {
    body.remove_prefix(9);
    offset = 9;
    plain_allowed = false;
  }
  std::string digits;
  if (plain_allowed && body.size() == 32) {
    for (char ch : body) digits.push_back(ch);
  } else if (body.size() == 36 && body[8] == '-' && body[13] == '-' && body[18] == '-' &&
             body[23] == '-') {
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) digits.push_back(body[i]);
    }
  }
  bool all_hex = digits.size() == 32;
  for (char ch : digits) all_hex = all_hex && hex_digit(ch) >= 0;
  if (all_hex) return digits;

  // Explain the first fault found.
  std::size_t hyphens = 0;
  std::size_t bounds[4] = {0, 0, 0, 0};
  std::size_t i = 0;
  while (i < body.size()) {
    auto byte = static_cast<unsigned char>(body[i]);
    std::size_t index = i;
    if (byte >= 0x80) {
      std::size_t len = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return UuidFault{"invalid character: expected an optional prefix of `urn:uuid:` followed by "
             "[0-9a-fA-F-], found `" +
             std::string(body.substr(index, len)) + "` at " + std::to_string(index + offset + 1)};
    }
    if (byte == '-') {
      if (hyphens < 4) bounds[hyphens] = index;
      ++hyphens;
    } else if (hex_digit(static_cast<char>(byte)) < 0) {
      return UuidFault{"invalid character: expected an optional prefix of `urn:uuid:` followed by "
             "[0-9a-fA-F-], found `" +
             std::string(1, static_cast<char>(byte)) + "` at " + std::to_string(index + offset + 1)};
    }
    ++i;
  }
  if (hyphens == 0 && plain_allowed)
    return UuidFault{"invalid length: expected length 32 for simple format, found " +
           std::to_string(text.size())};
  if (hyphens != 4) return UuidFault{"invalid group count: expected 5, found " + std::to_string(hyphens + 1)};
  constexpr std::size_t kStarts[5] = {0, 9, 14, 19, 24};
  constexpr std::size_t kLengths[5] = {8, 4, 4, 4, 12};
  for (std::size_t g = 0; g < 4; ++g) {
    if (bounds[g] != kStarts[g + 1] - 1) {
      std::size_t len = bounds[g] >= kStarts[g] ? bounds[g] - kStarts[g] : 0;
      return UuidFault{"invalid group length in group " + std::to_string(g) + ": expected " +
             std::to_string(kLengths[g]) + ", found " + std::to_string(len)};
    }
  }
  return UuidFault{"invalid group length in group 4: expected 12, found " +
         std::to_string(body.size() - kStarts[4])};
}

}  // namespace

ReadResult<std::string> read_uuid(Parser& p) {
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '"') return p.invalid_type("a UUID string");
  p.eat();
  auto text = p.parse_string_body();
  if (!text.ok()) return std::move(text).error();
  auto digits = uuid_digits(text.value());
  if (!digits.ok()) return p.error("UUID parsing failed: " + digits.error().reason);
  std::string out;
  for (std::size_t i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    char ch = (*digits)[i];
    out.push_back(ch >= 'A' && ch <= 'F' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  return out;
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

}  // namespace tessary::vault::records
