// Reading typed records straight from JSON text, so that each problem is
// reported where the reader meets it.
//
// A record is read from an object (keys in any order, unknown keys read and
// skipped, a repeated known key refused, missing keys refused unless
// optional) or from an array of its fields in declared order. Errors raised
// by a field's own checks carry no position yet; the enclosing record places
// them where it stands once it has looked for its closing bracket.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_parser.h"

namespace tessary::json {

template <class T>
using ReadResult = Expected<T, ParseError>;

// An error that the enclosing record positions.
inline ParseError unplaced(std::string description) { return ParseError{std::move(description), 0, 0}; }
inline bool is_unplaced(const ParseError& e) { return e.line == 0; }

struct Field {
  std::string_view name;
  std::function<ReadResult<void>(Parser&)> read;
  bool optional = false;  // absent from an object means "none"
};

// `expecting` is the record's description, e.g. "struct SealedBlob". The
// array form must hold at least `min_array_fields` values (all fields when
// left out); an array that stops earlier fails with "invalid length".
ReadResult<void> read_record(Parser& p, std::string_view expecting, std::span<const Field> fields,
                             std::size_t min_array_fields = std::numeric_limits<std::size_t>::max());

ReadResult<std::uint64_t> read_unsigned(Parser& p, std::uint64_t max, std::string_view expecting);
ReadResult<std::string> read_string(Parser& p);
// A unit enumeration: the name as a string, or a one-key object {name: null}.
// Returns the index of the name in `names`.
ReadResult<std::size_t> read_unit_enum(Parser& p, const std::vector<std::string_view>& names);
// Consumes a null and answers true; anything else is left unread (false).
ReadResult<bool> read_null(Parser& p);

// Reads one whole text with `read_value`, allowing only white space after it.
ReadResult<void> read_document(std::string_view text,
                               const std::function<ReadResult<void>(Parser&)>& read_value);

}  // namespace tessary::json
