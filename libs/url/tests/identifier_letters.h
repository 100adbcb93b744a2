// What the host display tests read from ICU's data at run time: the letters
// of the set Unicode recommends for identifiers whose confusable skeleton is
// ASCII, so that a newer ICU brings its new letters into the tests.
#pragma once

#include <gtest/gtest.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/ascii.h"
#include "common/text.h"

namespace tessary::url {

inline std::string utf8(char32_t c) {
  std::string text;
  append_utf8(text, c);
  return text;
}

inline bool skeleton_is_ascii(const USpoofChecker* checker, char32_t c) {
  const std::string text = utf8(c);
  char skeleton[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = uspoof_getSkeletonUTF8(checker, 0, text.data(), static_cast<int32_t>(text.size()),
                                                skeleton, sizeof skeleton, &status);
  return U_SUCCESS(status) && is_ascii(std::string_view(skeleton, static_cast<std::size_t>(length)));
}

// Every character above U+007F of the set Unicode recommends for
// identifiers whose own confusable skeleton is all ASCII, as the ICU in use
// has them.
inline std::vector<char32_t> recommended_with_ascii_skeleton() {
  UErrorCode status = U_ZERO_ERROR;
  USpoofChecker* checker = uspoof_open(&status);
  const USet* recommended = uspoof_getRecommendedSet(&status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::vector<char32_t> found;
  if (U_FAILURE(status)) return found;
  for (int32_t i = 0; i < uset_getRangeCount(recommended); ++i) {
    UChar32 first = 0, last = 0;
    uset_getItem(recommended, i, &first, &last, nullptr, 0, &status);
    for (UChar32 c = std::max<UChar32>(first, 0x80); c <= last; ++c)
      if (skeleton_is_ascii(checker, static_cast<char32_t>(c))) found.push_back(static_cast<char32_t>(c));
  }
  uspoof_close(checker);
  return found;
}

}  // namespace tessary::url
