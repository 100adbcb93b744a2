/*
 * Serializes a Value tree as JSON text appended to a string. Objects are written with each key
 * once, taking the value of its last occurrence, in sorted or stored order. Non-finite floats
 * become null, strings are escaped byte by byte, and doubles are printed with shortest round-trip
 * digits.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/json.h"
#include "common/json_bytes.h"

namespace tessary::json {
namespace {

void write_value(std::string& out, const Value& v, KeyOrder order);

// Members to write: each key once, with the value of its last occurrence
// (objects read from text may repeat a key), in key order or as stored.
void write_object(std::string& out, const Object& o, KeyOrder order) {
  const auto& members = o.members();
  bool first = true;
  auto emit = [&](const Object::Member& m) {
    out.push_back(first ? '{' : ',');
    first = false;
    write_string(out, m.first);
    out.push_back(':');
    write_value(out, m.second, order);
  };
  // The common case: keys already strictly ascending, hence unique.
  bool ascending = true;
  // Strictly ascending keys are unique and already sorted, so both orders write them as stored
  // without the index sort.
  for (std::size_t i = 1; i < members.size() && ascending; ++i)
    ascending = members[i - 1].first < members[i].first;
  if (ascending) {
    for (const auto& m : members) emit(m);
  } else {
    std::vector<std::size_t> index(members.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
    // The sort is stable, so equal keys keep their stored order. For keys b,a,b the index becomes
    // 1,0,2, and keep marks 1 and 2.
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
      return members[a].first < members[b].first;
    });
    // Within a run of equal keys the last index is the last occurrence.
    std::vector<bool> keep(members.size(), false);
    for (std::size_t i = 0; i < index.size(); ++i)
      if (i + 1 == index.size() || members[index[i]].first != members[index[i + 1]].first)
        keep[index[i]] = true;
    // In sorted order b,a,b is written as a then the second b. In stored order it is written as
    // the a at position 1 and then the b at position 2.
    if (order == KeyOrder::Sorted) {
      for (std::size_t i : index)
        if (keep[i]) emit(members[i]);
    } else {
      for (std::size_t i = 0; i < members.size(); ++i)
        if (keep[i]) emit(members[i]);
    }
  }
  // An empty object never runs emit, so its opening brace is written here.
  if (first) out.push_back('{');
  out.push_back('}');
}

void write_value(std::string& out, const Value& v, KeyOrder order) {
  switch (v.kind()) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += *v.if_bool() ? "true" : "false"; return;
    case Kind::Int: {
      // 24 bytes hold any int64 or uint64 in decimal, sign included.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, *v.as_i64());
      out.append(buf, r.ptr);
      return;
    }
    case Kind::UInt: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, *v.as_u64());
      out.append(buf, r.ptr);
      return;
    }
    case Kind::Float: {
      double d = *v.as_f64();
      // JSON has no text for NaN or infinity, so they are written as null.
      if (!std::isfinite(d)) {
        out += "null";
      } else {
        write_double(out, d);
      }
      return;
    }
    case Kind::String: write_string(out, *v.if_string()); return;
    case Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : *v.if_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, e, order);
      }
      out.push_back(']');
      return;
    }
    case Kind::Object: write_object(out, *v.if_object(), order); return;
  }
}

}  // namespace

void write_string(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t start = 0;
  for (std::size_t i = find_special_string_byte(text, 0); i < text.size();
       i = find_special_string_byte(text, i + 1)) {
    auto c = static_cast<unsigned char>(text[i]);
    out.append(text.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(esc, 6);
      }
    }
  }
  out.append(text.data() + start, text.size() - start);
  out.push_back('"');
}

// Shortest round-trip digits, laid out as decimal text for exponents in a
// readable range and as "d.ddde±x" otherwise; whole numbers keep a ".0".
void write_double(std::string& out, double d) {
  char buf[64];
  // Scientific form gives the shortest round-trip digits as d.ddde±xx, from which the digits and
  // exponent are cut.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e_pos = sci.find('e');
  std::string digits;
  digits.push_back(sci[0]);
  // With more than one digit, sci[1] is the '.', and the digits after it run up to the 'e'.
  if (e_pos > 1) digits.append(sci.substr(2, e_pos - 2));
  int exp10 = 0;
  // from_chars does not accept a leading '+', so it is skipped.
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+'), sci.data() + sci.size(), exp10);
  // value = 0.digits * 10^kk
  int length = static_cast<int>(digits.size());
  // For 1234.5, sci is 1.2345e+03, digits are 12345, and kk is 4, giving 1234.5. For 100.0, digits
  // are 1 and kk is 3, giving 100.0. For 0.001, kk is -2, giving 0.001. For 1e17, kk is 18, giving
  // 1e17.
  int kk = exp10 + 1;
  if (negative) out.push_back('-');
  // Zero is 0e+00, with digits 0 and kk 1, and is written as 0.0.
  if (kk >= length && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    // Reached for kk above 16 or at -5 and below: 1e-6 has kk -5 and is written as 1e-6.
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out += std::to_string(kk - 1);
  }
}

void write(std::string& out, const Value& value, KeyOrder order) { write_value(out, value, order); }

std::string to_string(const Value& value, KeyOrder order) {
  std::string out;
  write_value(out, value, order);
  return out;
}

}  // namespace tessary::json
