#include "history/substring_search.h"

#include <random>
#include <span>

#include <gtest/gtest.h>

namespace tessary::history {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A needle, a text and where the needle first occurs in it.
struct Case {
  const char* name;
  std::string needle;
  std::string text;
  std::size_t at;
};

void expect_found_where_said(std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(SubstringSearch(c.needle).find_in(c.text), c.at) << c.name;
  }
}

TEST(SubstringSearch, FindsTheFirstOccurrence) {
  const Case cases[] = {
      {"empty needle, empty text", "", "", 0},
      {"empty needle", "", "abc", 0},
      {"empty text", "a", "", kNone},
      {"needle longer than the text", "abcd", "abc", kNone},
      {"the whole text", "abc", "abc", 0},
      {"at the start", "ab", "abcab", 0},
      {"at the end", "cab", "abcab", 2},
      {"one byte, absent", "z", "abcab", kNone},
      {"one byte, last", "b", "aaab", 3},
      {"overlapping occurrences", "aa", "baaa", 1},
      {"one letter and a different last one, absent", "aaaab", repeat("a", 40), kNone},
      {"one letter and a different last one, at the end", "aaaab", repeat("a", 40) + "b", 36},
      {"one letter and a different first one", "baaaa", repeat("a", 20) + "b" + repeat("a", 3),
       kNone},
      {"a periodic needle over its period", "ababc", repeat("ab", 20) + "c", 36},
      {"a periodic needle, absent", "ababc", repeat("ab", 20), kNone},
      {"a periodic needle that fails at its start", "abababab", "bbabababa" "bab", 2},
      {"a needle repeated in itself", "abaabaab", "abaabaabaabaab", 0},
      {"a left part that fails after the right part matched", "abcabd", "abcabcabd", 3},
      {"letters of two bytes", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa8 \xc3\xa9t\xc3\xa9", 6},
      {"high and low bytes", "\x01\xff\x01", "\xff\x01\xff\x01\xff", 1},
      {"a zero byte", std::string("a\0b", 3), std::string("aa\0b", 4), 1},
  };
  expect_found_where_said(cases);
}

// Needles and texts over small alphabets meet every branch of the search:
// many partial matches, periodic needles, matches that overlap. Each answer
// is checked against the plain search of the standard library.
TEST(SubstringSearch, AnswersWhatThePlainSearchAnswersOnRandomTexts) {
  std::mt19937 random(20240611);
  const auto below = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
  };
  const std::string_view alphabets[] = {"ab", "abc", "a\x80\xff"};
  const auto random_text = [&](std::string_view alphabet, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += alphabet[below(alphabet.size())];
    return text;
  };
  int checked = 0;
  for (const std::string_view alphabet : alphabets) {
    for (int round = 0; round < 20000; ++round) {
      std::string text;
      std::string needle;
      switch (round % 3) {
        case 0:  // unrelated
          text = random_text(alphabet, below(40));
          needle = random_text(alphabet, below(9));
          break;
        case 1: {  // a piece of the text, one byte changed half of the time
          text = random_text(alphabet, 1 + below(40));
          const std::size_t start = below(text.size());
          needle = text.substr(start, 1 + below(text.size() - start));
          if (below(2) == 0) needle[below(needle.size())] = alphabet[below(alphabet.size())];
          break;
        }
        default: {  // periodic, in a text of the same period with a few bytes changed
          const std::string period = random_text(alphabet, 1 + below(3));
          needle = repeat(period, 1 + below(6)).substr(below(period.size()));
          if (below(2) == 0 && !needle.empty()) {
            needle[below(needle.size())] = alphabet[below(alphabet.size())];
          }
          text = repeat(period, below(20));
          for (std::size_t changes = below(3); changes > 0 && !text.empty(); --changes) {
            text[below(text.size())] = alphabet[below(alphabet.size())];
          }
          break;
        }
      }
      ASSERT_EQ(SubstringSearch(needle).find_in(text), std::string_view(text).find(needle))
          << "needle \"" << needle << "\", text \"" << text << "\"";
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60000);
}

// A needle of a mebibyte over a text of two: a search that tried every
// window in full would compare about 10^12 bytes (many minutes); this one
// compares a few million.
TEST(SubstringSearch, AnswersAMebibyteNeedleOverTwoMebibytesInLinearTime) {
  constexpr std::size_t kNeedle = std::size_t{1} << 20;
  constexpr std::size_t kText = std::size_t{2} << 20;
  std::string periodic_with_a_flaw = repeat("ab", kNeedle / 2);
  periodic_with_a_flaw[kNeedle / 2] = 'b';
  const Case cases[] = {
      {"one letter and a different last one, absent", repeat("a", kNeedle - 1) + "b",
       repeat("a", kText), kNone},
      {"one letter and a different last one, at the end", repeat("a", kNeedle - 1) + "b",
       repeat("a", kText - 1) + "b", kText - kNeedle},
      {"one letter, found at once", repeat("a", kNeedle), repeat("a", kText), 0},
      {"a period of two with one flaw, absent", periodic_with_a_flaw, repeat("ab", kText / 2),
       kNone},
      {"a period of two with one flaw, at the end", periodic_with_a_flaw,
       repeat("ab", kText / 2 - kNeedle / 2) + periodic_with_a_flaw, kText - kNeedle},
  };
  expect_found_where_said(cases);
}

}  // namespace
}  // namespace tessary::history
