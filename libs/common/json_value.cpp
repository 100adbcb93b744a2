/*
 * Holds the accessors of JSON values and objects. An object keeps its members in order and may
 * hold a key more than once: lookups take the last occurrence, set replaces it, and append adds
 * another. Numeric accessors give a result only where the stored value converts exactly, and wipe
 * clears text throughout the tree.
 */
#include "common/json.h"

#include <cmath>
#include <limits>

#include "common/wipe.h"

namespace tessary::json {

// Scans from the back so that, of repeated keys, the last occurrence is found: members "a":1,"a":2
// give 2.
const Value* Object::find(std::string_view key) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

std::size_t Object::count(std::string_view key) const {
  std::size_t n = 0;
  for (const auto& m : members_) n += m.first == key;
  return n;
}

// Replaces the value of the last occurrence and leaves earlier ones in place; only an absent key
// is appended.
Value& Object::set(std::string key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
    return *v;
  }
  members_.emplace_back(std::move(key), std::move(value));
  return members_.back().second;
}

// Adds the member without looking for its key, so the object may then hold that key twice.
void Object::append(std::string key, Value value) {
  members_.emplace_back(std::move(key), std::move(value));
}

void Object::reserve(std::size_t members) { members_.reserve(members); }

void Object::wipe() {
  for (auto& [key, value] : members_) {
    wipe_string(key);
    value.wipe();
  }
}

// Compares members in order, so the same members in another order, or with a repeat, are unequal.
bool operator==(const Object& a, const Object& b) { return a.members() == b.members(); }

bool Value::is_number() const {
  Kind k = kind();
  return k == Kind::Int || k == Kind::UInt || k == Kind::Float;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (auto* u = std::get_if<std::uint64_t>(&v_)) {
    // Unsigned values up to the largest int64 convert; 2^63 and above give nothing.
    if (*u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(*u);
  }
  return std::nullopt;
}

// Only UInt values give a result; an Int value gives nothing even when it is non-negative.
std::optional<std::uint64_t> Value::as_u64() const {
  if (auto* u = std::get_if<std::uint64_t>(&v_)) return *u;
  return std::nullopt;
}

Float Float::of(double d) {
  constexpr auto kLargest = static_cast<double>(kLargestWhole);  // exact
  Float f;
  f.value = d;
  // 3.0 is whole with whole_value 3, and 2.5 is not whole. Infinity is not whole, though trunc
  // leaves it unchanged. A whole value beyond ±kLargestWhole keeps whole_value empty.
  f.whole = std::isfinite(d) && d == std::trunc(d);
  if (f.whole && d >= -kLargest && d <= kLargest) f.whole_value = static_cast<std::int64_t>(d);
  return f;
}

std::optional<std::int64_t> Value::whole_i64() const {
  if (const Float* f = if_float()) return f->whole_value;
  return as_i64();
}

std::optional<std::uint64_t> Value::whole_u64() const {
  if (const Float* f = if_float()) {
    // Empty when the float is not whole, lies beyond the range or is negative.
    if (!f->whole_value || *f->whole_value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*f->whole_value);
  }
  return as_u64();
}

std::optional<double> Value::as_f64() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (auto* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
  if (const Float* f = if_float()) return f->value;
  return std::nullopt;
}

const Value* Value::find(std::string_view key) const {
  const Object* o = if_object();
  return o ? o->find(key) : nullptr;
}

// Only strings, arrays and objects hold text to clear; other kinds are left as they are.
void Value::wipe() {
  if (auto* s = std::get_if<std::string>(&v_)) {
    wipe_string(*s);
  } else if (auto* a = std::get_if<Array>(&v_)) {
    for (Value& item : *a) item.wipe();
  } else if (auto* o = std::get_if<Object>(&v_)) {
    o->wipe();
  }
}

bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace tessary::json
