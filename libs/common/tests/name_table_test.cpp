/*
 * Checks that name tables accept only exact, case-sensitive, whole names. name_index gives a
 * name's position in the table, and enum_from_name gives the enumerator at that position. Any
 * other text, even empty text or a name with a trailing space, yields nullopt.
 */
#include "common/name_table.h"

#include <gtest/gtest.h>

#include <array>

namespace tessary {
namespace {

enum class Colour { Red, Green, Blue };
constexpr std::array<std::string_view, 3> kColourNames = {"red", "green", "blue"};

TEST(NameTable, ReadsBackOnlyWholeNamesInTheirCase) {
  EXPECT_EQ(enum_from_name<Colour>(kColourNames, "red"), Colour::Red);
  EXPECT_EQ(enum_from_name<Colour>(kColourNames, "blue"), Colour::Blue);
  EXPECT_EQ(name_index(kColourNames, "green"), 1U);
  for (std::string_view other : {"", "Red", "gree", "greens", "blue "}) {
    EXPECT_EQ(name_index(kColourNames, other), std::nullopt) << other;
    EXPECT_EQ(enum_from_name<Colour>(kColourNames, other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace tessary
