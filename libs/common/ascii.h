// ASCII letter case, for the texts the core compares without regard to case
// (host names, schemes, MIME types, journal modes). Bytes outside A-Z are
// left as they are, so UTF-8 passes through unchanged.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessary {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Lowers the ASCII letters of `text` where they stand.
inline void ascii_lower_in_place(std::span<char> text) {
  for (char& c : text) c = ascii_lower(c);
}

inline std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  ascii_lower_in_place(out);
  return out;
}

// Same length, and the same bytes once ASCII letters are lower-cased.
constexpr bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace tessary
