// Tables of names: the texts of an enumeration, each at the position of its
// code (`kStoreNames[static_cast<std::size_t>(kind)]`). Naming a value is
// indexing its table; reading a name back is the look-up here, a scan,
// since such tables hold a few dozen names at most.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessary {

// The position of `name` in `names`, or nothing when no entry is `name`.
constexpr std::optional<std::size_t> name_index(std::span<const std::string_view> names,
                                                std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

// The value of `Enum` whose code is the position of `name` in `names`.
template <class Enum>
constexpr std::optional<Enum> enum_from_name(std::span<const std::string_view> names,
                                             std::string_view name) {
  const std::optional<std::size_t> index = name_index(names, name);
  if (!index) return std::nullopt;
  return static_cast<Enum>(*index);
}

}  // namespace tessary
