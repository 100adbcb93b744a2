// A string hash keyed with random bytes drawn once per process (SipHash), so
// that which keys collide in a map cannot be predicted from outside.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessary {

struct KeyedStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};

// A map from text keys, with lookups by string_view.
template <class V>
using KeyedStringMap = std::unordered_map<std::string, V, KeyedStringHash, std::equal_to<>>;

}  // namespace tessary
