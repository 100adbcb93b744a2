/*
 * Checks how ProfileType maps to its numeric code and to its word. Names are matched exactly, and
 * a failed match gives a fixed message that lists the six words. parse_profile_type accepts either
 * a JSON string or an object with one key whose value is null.
 */
#include "profile_types/profile_type.h"

#include <gtest/gtest.h>

#include "common/json.h"

namespace tessary::profiles {
namespace {

// Position i in kAllProfileTypes must hold the enumerator with value i, and its word must sit at
// the same position in words.
TEST(ProfileType, WordsRoundTripInCodeOrder) {
  const char* words[] = {"standard", "hardened", "disposable", "work", "research", "custom"};
  for (std::size_t code = 0; code < kAllProfileTypes.size(); ++code) {
    const ProfileType type = kAllProfileTypes[code];
    EXPECT_EQ(static_cast<std::size_t>(type), code);
    EXPECT_EQ(profile_type_name(type), words[code]);
    auto parsed = profile_type_from_name(words[code]);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(*parsed, type);
  }
}

TEST(ProfileType, NamesAreComparedByteForByte) {
  // The cases cover changed case, a leading or trailing space, an empty string and an unknown
  // word. For example, " work" must fail with "unknown variant ` work`, expected one of …", which
  // keeps the space inside the backticks.
  for (const char* text : {"Standard", "HARDENED", " work", "work ", "", "personal"}) {
    auto parsed = profile_type_from_name(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().description, "unknown variant `" + std::string(text) +
                                  "`, expected one of `standard`, `hardened`, `disposable`, "
                                  "`work`, `research`, `custom`");
  }
}

// Accepts "hardened" and {"hardened":null}. Rejects an object whose value is not null, one with
// two keys or no keys, a wrongly cased key, and any number, null, boolean or array.
TEST(ParseProfileType, TakesTheWordOrTheObjectHoldingNull) {
  struct Case {
    const char* json;
    bool ok;
    ProfileType type;
  };
  const Case cases[] = {
      {R"("hardened")", true, ProfileType::Hardened},
      {R"({"hardened":null})", true, ProfileType::Hardened},
      {R"({"work":null})", true, ProfileType::Work},
      {R"("custom")", true, ProfileType::Custom},
      {R"("Hardened")", false, {}},
      {R"(" hardened")", false, {}},
      {R"("HARDENED")", false, {}},
      {R"({"hardened":1})", false, {}},
      {R"({"hardened":null,"work":null})", false, {}},
      {R"({})", false, {}},
      {R"({"Hardened":null})", false, {}},
      {R"(1)", false, {}},
      {R"(null)", false, {}},
      {R"(true)", false, {}},
      {R"(["hardened"])", false, {}},
  };
  for (const Case& c : cases) {
    auto value = json::parse(c.json);
    // Every case is valid JSON, so each rejection checked below comes from parse_profile_type and
    // not from json::parse.
    ASSERT_TRUE(value.ok()) << c.json;
    auto parsed = parse_profile_type(*value);
    EXPECT_EQ(parsed.ok(), c.ok) << c.json;
    // The type is compared only when success was expected and happened; a mismatch in ok() has
    // already been reported on the line above.
    if (c.ok && parsed.ok()) {
      EXPECT_EQ(*parsed, c.type) << c.json;
    }
  }
}

}  // namespace
}  // namespace tessary::profiles
