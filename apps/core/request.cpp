#include "core/request.h"

#include <optional>

#include "common/json_parser.h"

namespace tessary::core {
namespace {

using json::ParseError;
using json::Parser;

constexpr std::string_view kStructName = "struct RpcRequest";

// A problem found by the record reader rather than the syntax: it takes the
// position the reader has reached once the record's brackets are closed.
struct Problem {
  std::optional<ParseError> positioned;
  std::string description;
};

Problem unpositioned(std::string description) { return {std::nullopt, std::move(description)}; }
Problem at(ParseError e) { return {std::move(e), {}}; }

// A string field: anything else is an "invalid type" naming what was found.
Expected<std::string, Problem> read_string(Parser& p) {
  int c = p.skip_whitespace();
  if (c == -1) return unexpected(at(p.peek_error("EOF while parsing a value")));
  if (c != '"') return unexpected(at(p.invalid_type("a string")));
  p.eat();
  auto s = p.parse_string_body();
  if (!s.ok()) return unexpected(at(std::move(s).error()));
  return std::move(s).value();
}

Expected<json::Value, Problem> read_value(Parser& p) {
  auto v = p.parse_value();
  if (!v.ok()) return unexpected(at(std::move(v).error()));
  return std::move(v).value();
}

// Array form: [id, method] or [id, method, params].
Expected<RpcRequest, Problem> read_positions(Parser& p) {
  bool first = true;
  auto has_next = [&]() -> Expected<bool, Problem> {
    int c = p.skip_whitespace();
    if (c == -1) return unexpected(at(p.peek_error("EOF while parsing a list")));
    if (c == ']') return false;
    if (first) {
      first = false;
      return true;
    }
    if (c != ',') return unexpected(at(p.peek_error("expected `,` or `]`")));
    p.eat();
    int next = p.skip_whitespace();
    if (next == ']') return unexpected(at(p.peek_error("trailing comma")));
    if (next == -1) return unexpected(at(p.peek_error("EOF while parsing a value")));
    return true;
  };
  auto too_short = [](int found) {
    return unpositioned("invalid length " + std::to_string(found) + ", expected " +
                        std::string(kStructName) + " with 3 elements");
  };

  RpcRequest req;
  TRY_ASSIGN(bool more, has_next());
  if (!more) return unexpected(too_short(0));
  TRY_ASSIGN(req.id, read_string(p));
  TRY_ASSIGN(more, has_next());
  if (!more) return unexpected(too_short(1));
  TRY_ASSIGN(req.method, read_string(p));
  TRY_ASSIGN(more, has_next());
  if (more) {
    TRY_ASSIGN(req.params, read_value(p));
  }
  return req;
}

// Object form: keys in any order, unknown keys read and ignored.
Expected<RpcRequest, Problem> read_members(Parser& p) {
  std::optional<std::string> id, method;
  std::optional<json::Value> params;
  bool first = true;
  for (;;) {
    int c = p.skip_whitespace();
    if (c == '}') break;
    if (c == ',' && !first) {
      p.eat();
      c = p.skip_whitespace();
    } else if (c == -1) {
      return unexpected(at(p.peek_error("EOF while parsing an object")));
    } else if (first) {
      first = false;
    } else {
      return unexpected(at(p.peek_error("expected `,` or `}`")));
    }
    if (c == '}') return unexpected(at(p.peek_error("trailing comma")));
    if (c == -1) return unexpected(at(p.peek_error("EOF while parsing a value")));
    if (c != '"') return unexpected(at(p.peek_error("key must be a string")));
    p.eat();
    auto key = p.parse_string_body();
    if (!key.ok()) return unexpected(at(std::move(key).error()));

    auto colon = [&]() -> Expected<void, Problem> {
      auto r = p.parse_object_colon();
      if (!r.ok()) return unexpected(at(std::move(r).error()));
      return {};
    };
    if (*key == "id" || *key == "method") {
      auto& slot = *key == "id" ? id : method;
      if (slot) return unexpected(unpositioned("duplicate field `" + *key + "`"));
      TRY(colon());
      TRY_ASSIGN(slot, read_string(p));
    } else if (*key == "params") {
      if (params) return unexpected(unpositioned("duplicate field `params`"));
      TRY(colon());
      TRY_ASSIGN(params, read_value(p));
    } else {
      TRY(colon());
      TRY(read_value(p));  // must still be valid JSON
    }
  }
  if (!id) return unexpected(unpositioned("missing field `id`"));
  if (!method) return unexpected(unpositioned("missing field `method`"));
  RpcRequest req;
  req.id = std::move(*id);
  req.method = std::move(*method);
  if (params) req.params = std::move(*params);
  return req;
}

}  // namespace

Expected<RpcRequest, ParseError> parse_request(std::string_view line) {
  Parser p(line);
  int c = p.skip_whitespace();
  if (c == -1) return p.peek_error("EOF while parsing a value");
  if (c != '[' && c != '{') return p.invalid_type(kStructName);

  TRY(p.enter());
  p.eat();
  auto read = c == '[' ? read_positions(p) : read_members(p);
  // The closing bracket is looked for even after a failed read, and a
  // problem without a place of its own is reported where that leaves us.
  auto closed = c == '[' ? p.end_array() : p.end_object();
  if (!read.ok()) {
    Problem problem = std::move(read).error();
    if (problem.positioned) return std::move(*problem.positioned);
    return p.at_current(std::move(problem.description));
  }
  if (!closed.ok()) return std::move(closed).error();
  p.leave();
  TRY(p.expect_end());
  return std::move(read).value();
}

}  // namespace tessary::core
