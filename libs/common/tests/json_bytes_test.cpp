// The block scan for the bytes a JSON string cannot hold as they are. This
// file is also built without SSE2 (common_portable_tests), so the word-wide
// loop that other machines use is checked here too.
#include "common/json_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::json {
namespace {

std::size_t first_special_byte(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i)
    if (is_special_string_byte(static_cast<unsigned char>(text[i]))) return i;
  return text.size();
}

TEST(JsonBytes, FindsEachByteValueAtEveryPlace) {
  for (int value = 0; value < 256; ++value) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        // Neighbours that are close to special without being so.
        std::string text(size, ' ');
        for (std::size_t i = 0; i < size; ++i) text[i] = "  ~\x7f!#[]\x80\xff"[i % 10];
        text[at] = static_cast<char>(value);
        for (std::size_t from : {std::size_t{0}, at}) {
          ASSERT_EQ(find_special_string_byte(text, from), first_special_byte(text, from))
              << "byte " << value << " at " << at << " of " << size << " from " << from;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessary::json
