// The path segments that the URL Standard reads as "." and "..": the dots
// themselves, each dot also written "%2e" in either letter case. The path
// parser resolves them; the filter engine's request parser looks for them
// to tell whether an address's path is already as the parser writes it.
#pragma once

#include <string_view>

#include "common/ascii.h"

namespace tessary::url {

constexpr bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || ascii_iequals(segment, "%2e");
}

constexpr bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || ascii_iequals(segment, ".%2e") || ascii_iequals(segment, "%2e.") ||
         ascii_iequals(segment, "%2e%2e");
}

constexpr bool is_dot_segment(std::string_view segment) {
  return is_single_dot_segment(segment) || is_double_dot_segment(segment);
}

}  // namespace tessary::url
