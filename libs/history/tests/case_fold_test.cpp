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

// One scratch buffer serves every case in turn, as it serves every text a
// search thread matches: what a longer text left in it must not match.
TEST(FoldedQuery, MatchesTextsWhoseFoldedFormContainsTheFoldedQuery) {
  struct Case {
    const char* query;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"", "", true},
      {"", "anything", true},
      {"a", "", false},
      {"Example", "https://EXAMPLE.org/", true},
      {"org/", "https://example.ORG/", true},
      {"https", "HTTPS://example.org/", true},
      {"https://example.org/x", "https://example.org/", false},
      {"zeppelin", "https://example.org/zeppelin", true},
      {"zeppelin", "https://example.org", false},
      // ΚΑΣ, ΚΑΣΤΡΟ: a sigma inside a word and at the query's end fold alike.
      {"\xce\x9a\xce\x91\xce\xa3",
       "\xce\x9a\xce\x91\xce\xa3\xce\xa4\xce\xa1\xce\x9f", true},
      // σίσυφος, ΣΊΣΥΦΟΣ News
      {"\xcf\x83\xce\xaf\xcf\x83\xcf\x85\xcf\x86\xce\xbf\xcf\x82",
       "\xce\xa3\xce\x8a\xce\xa3\xce\xa5\xce\xa6\xce\x9f\xce\xa3 News", true},
      {"STRASSE", "Stra\xc3\x9f" "enbau", true},
      {"stra\xc3\x9f" "e", "STRASSE", true},
      {"k", "\xe2\x84\xaa", true},  // Kelvin sign
      // Capital I with dot above folds to i and a combining dot: a query
      // without the dot does not find it (no Turkic tailoring).
      {"istanbul", "\xc4\xb0stanbul", false},
      {"i\xcc\x87stanbul", "\xc4\xb0stanbul", true},
      {"ex\xc3\xa1mple", "EX\xc3\x81MPLE.org", true},
      {"\xc3\xa9" "cole", "ECOLE", false},
      {"ecole", "\xc3\x89" "COLE", false},
      {"\xc3\x89" "COLE", "l'\xc3\xa9" "cole", true},
  };
  std::string scratch;
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedQuery(c.query).matches(c.text, scratch), c.matches)
        << "\"" << c.query << "\" in \"" << c.text << "\"";
  }
}

// A query of a mebibyte over a title of two, on the ASCII road and on the
// road through the full folding: answered in time linear in the two.
TEST(FoldedQuery, AnswersAMebibyteQueryOverTwoMebibytesOnEitherRoad) {
  constexpr std::size_t kQuery = std::size_t{1} << 20;
  constexpr std::size_t kTitle = std::size_t{2} << 20;
  const std::string a_umlaut = "\xc3\x84";
  const std::string many_a(kTitle, 'A');
  const std::string query_missing_b = std::string(kQuery - 1, 'a') + "b";
  struct Case {
    const char* name;
    std::string query;
    std::string title;
    bool matches;
  };
  const Case cases[] = {
      {"ASCII, absent", query_missing_b, many_a, false},
      {"ASCII, at the end", query_missing_b, many_a + "B", true},
      {"folded, absent", query_missing_b, a_umlaut + many_a, false},
      {"folded, at the end", query_missing_b, a_umlaut + many_a + "B", true},
      {"folded query, ASCII title", "\xc3\xa4" + query_missing_b, many_a + "B", false},
      {"folded query and title", "\xc3\xa4" + std::string(kQuery, 'a'), a_umlaut + many_a, true},
  };
  std::string scratch;
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedQuery(c.query).matches(c.title, scratch), c.matches) << c.name;
  }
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
