// The scan for the bytes a JSON string cannot hold as they are, in both its
// forms: the one this machine runs (blocks of sixteen with SSE2) and the
// plain one other machines fall back to, each held against a byte-by-byte
// reading.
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

struct ScanForm {
  const char* name;
  std::size_t (*find)(std::string_view, std::size_t);
};

class JsonBytes : public ::testing::TestWithParam<ScanForm> {};

TEST_P(JsonBytes, FindsEachByteValueAtEveryPlace) {
  const auto find = GetParam().find;
  for (int value = 0; value < 256; ++value) {
    for (std::size_t size = 1; size <= 40; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        // Neighbours that are close to special without being so.
        std::string text(size, ' ');
        for (std::size_t i = 0; i < size; ++i) text[i] = "  ~\x7f!#[]\x80\xff"[i % 10];
        text[at] = static_cast<char>(value);
        for (std::size_t from : {std::size_t{0}, at}) {
          ASSERT_EQ(find(text, from), first_special_byte(text, from))
              << "byte " << value << " at " << at << " of " << size << " from " << from;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, JsonBytes,
                         ::testing::Values(ScanForm{"native", &find_special_string_byte},
                                           ScanForm{"scalar", &find_special_string_byte_scalar}),
                         [](const ::testing::TestParamInfo<ScanForm>& form) {
                           return std::string(form.param.name);
                         });

}  // namespace
}  // namespace tessary::json
