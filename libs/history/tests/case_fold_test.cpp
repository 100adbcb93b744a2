#include "history/case_fold.h"

#include <gtest/gtest.h>

#include "history/sealed_payload.h"

namespace tessary::history {
namespace {

TEST(FoldCase, UsesFullCaseFoldingWithoutContext) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"HTTPS://Example.ORG/Path?Q=1", "https://example.org/path?q=1"},
      {"", ""},
      // Every sigma folds to σ, word-final or not: ΟΔΥΣΣΕΥΣ, ΚΑΣ, ς.
      {"\xce\x9f\xce\x94\xce\xa5\xce\xa3\xce\xa3\xce\x95\xce\xa5\xce\xa3",
       "\xce\xbf\xce\xb4\xcf\x85\xcf\x83\xcf\x83\xce\xb5\xcf\x85\xcf\x83"},
      {"\xce\x9a\xce\x91\xce\xa3", "\xce\xba\xce\xb1\xcf\x83"},
      {"\xcf\x82", "\xcf\x83"},
      // Capital I with dot above folds to two code points (no Turkic rule).
      {"\xc4\xb0stanbul", "i\xcc\x87stanbul"},
      // Sharp s, small and capital, folds to "ss".
      {"Stra\xc3\x9f" "e", "strasse"},
      {"\xe1\xba\x9e", "ss"},
      {"\xc3\x84PFEL", "\xc3\xa4pfel"},
      // Kelvin sign and long s fold to their ASCII letters.
      {"\xe2\x84\xaa\xc5\xbf", "ks"},
  };
  for (const Case& c : cases) EXPECT_EQ(fold_case(c.in), c.out) << c.in;
}

TEST(FoldCase, KeepsIllFormedBytes) {
  const std::string text = "AB\xff\xc3";
  const std::string folded = fold_case(text);
  EXPECT_EQ(folded.substr(0, 2), "ab");
  EXPECT_NE(folded.find('\xff'), std::string::npos);
}

TEST(VisitBlob, WritesCompactJsonInDeclaredOrder) {
  EXPECT_EQ(write_visit_blob("https://a.example/\"x\"", "T\x01\t\xc3\xa9"),
            "{\"url\":\"https://a.example/\\\"x\\\"\",\"title\":\"T\\u0001\\t\xc3\xa9\"}");
  EXPECT_EQ(write_bookmark_payload("u", "t", {}), R"({"url":"u","title":"t","tags":[]})");
  EXPECT_EQ(write_bookmark_payload("u", "t", {"b", "a"}), R"({"url":"u","title":"t","tags":["b","a"]})");
}

TEST(VisitBlob, ReadsTheObjectOrTheArrayForm) {
  struct Case {
    const char* text;
    const char* error;  // nullptr: reads as {"u", "t"}
  };
  const Case cases[] = {
      {R"({"url":"u","title":"t"})", nullptr},
      {R"( {"title":"t","extra":[1,{}],"url":"u"} )", nullptr},
      {R"(["u","t"])", nullptr},
      {R"({"url":"u"})", "missing field `title` at line 1 column 11"},
      {R"({"url":"u","title":"t","url":"v"})", "duplicate field `url` at line 1 column 28"},
      {R"({"url":"u","title":5})", "invalid type: integer `5`, expected a string at line 1 column 20"},
      {R"(["u"])", "invalid length 1, expected struct VisitBlob with 2 elements at line 1 column 5"},
      {R"(["u","t","x"])", "trailing characters at line 1 column 10"},
      {R"("u")", "invalid type: string \"u\", expected struct VisitBlob at line 1 column 3"},
      {R"({"url":"u","title":"t"} x)", "trailing characters at line 1 column 25"},
      {"{", "EOF while parsing an object at line 1 column 1"},
  };
  for (const Case& c : cases) {
    auto blob = read_visit_blob(c.text);
    if (c.error == nullptr) {
      ASSERT_TRUE(blob.ok()) << c.text << ": " << blob.error().message;
      EXPECT_EQ(*blob, (VisitBlob{"u", "t"})) << c.text;
    } else {
      ASSERT_FALSE(blob.ok()) << c.text;
      EXPECT_EQ(blob.error().message, c.error) << c.text;
    }
  }
}

}  // namespace
}  // namespace tessary::history
