#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string>
#include <vector>

#include "identifier_letters.h"
#include "url/host_display.h"
#include "url/idna.h"
#include "url/national_letters.h"

namespace tessary::url {
namespace {

UScriptCode script_of(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(static_cast<UChar32>(c), &status);
}

const NationalLetter* row_of(char32_t c) {
  const auto rows = national_letters();
  const auto row = std::ranges::find(rows, c, &NationalLetter::letter);
  return row == rows.end() ? nullptr : &*row;
}

// The blank-separated words of a row's domains.
std::vector<std::string_view> domains_of(const NationalLetter& row) {
  std::vector<std::string_view> domains;
  for (std::string_view rest = row.country_domains;;) {
    const std::size_t blank = rest.find(' ');
    domains.push_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) return domains;
    rest.remove_prefix(blank + 1);
  }
}

// The characters that can stand in a Latin label without adding a script
// and read as ASCII, yet have no row: marks of no script that read as an
// apostrophe, which keep a label in its ASCII form under every domain.
constexpr char32_t kWithoutCountry[] = {
    0x02BB,  // MODIFIER LETTER TURNED COMMA
    0x02BC,  // MODIFIER LETTER APOSTROPHE
};

// The table holds every letter that needs a row, so a newer ICU that reads
// one more letter as ASCII shows up here rather than as a native name
// shown in its ASCII form. A capital stands for its small letter: the
// domain to Unicode conversion lowers every label before the check.
TEST(NationalLetters, EveryLatinLetterThatReadsAsAsciiHasARowOrNoCountry) {
  std::size_t latin = 0;
  for (char32_t c : recommended_with_ascii_skeleton()) {
    const UScriptCode script = script_of(c);
    if (script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
      // Another script passing for Latin: no row, whatever its domain.
      EXPECT_EQ(row_of(c), nullptr) << std::hex << static_cast<uint32_t>(c);
      continue;
    }
    if (script == USCRIPT_LATIN) ++latin;
    const auto small = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
    const bool has_row = row_of(small) != nullptr;
    const bool without_country = std::ranges::find(kWithoutCountry, c) != std::end(kWithoutCountry);
    EXPECT_NE(has_row, without_country) << "U+" << std::hex << static_cast<uint32_t>(c);
  }
  // The enumeration itself works: dotless i, ae and oe with their capitals.
  EXPECT_GE(latin, 5u);
}

// Each row is a small Latin letter that needs one, and names ccTLDs: two
// lower-case ASCII letters each, one blank between them, none twice.
TEST(NationalLetters, RowsAreSmallLatinLettersThatReadAsAsciiUnderCountryDomains) {
  const std::vector<char32_t> reads_as_ascii = recommended_with_ascii_skeleton();
  for (const NationalLetter& row : national_letters()) {
    const auto letter = static_cast<uint32_t>(row.letter);
    EXPECT_EQ(script_of(row.letter), USCRIPT_LATIN) << std::hex << letter;
    EXPECT_TRUE(u_islower(static_cast<UChar32>(row.letter))) << std::hex << letter;
    EXPECT_NE(std::ranges::find(reads_as_ascii, row.letter), reads_as_ascii.end()) << std::hex << letter;
    EXPECT_EQ(std::ranges::count(national_letters(), row.letter, &NationalLetter::letter), 1) << std::hex << letter;

    const std::vector<std::string_view> domains = domains_of(row);
    const auto is_small_ascii = [](char c) { return c >= 'a' && c <= 'z'; };
    for (std::string_view domain : domains) {
      EXPECT_TRUE(domain.size() == 2 && std::ranges::all_of(domain, is_small_ascii))
          << std::hex << letter << " '" << domain << "'";
      EXPECT_EQ(std::ranges::count(domains, domain), 1) << std::hex << letter << " " << domain;
    }
  }
}

// A label passes exactly when each of its characters above U+007F has a row
// naming the domain; ASCII characters are not looked at.
TEST(NationalLetters, EveryCharacterAboveAsciiNeedsItsRowToNameTheDomain) {
  const struct {
    const char* label;
    const char* domain;
    bool national;
  } rows[] = {
      {"k\u0131rm\u0131z\u0131", "tr", true},
      {"k\u0131rm\u0131z\u0131", "az", true},
      {"k\u0131rm\u0131z\u0131", "com", false},
      {"k\u0131rm\u0131z\u0131", "t", false},    // a part of a domain is not the domain
      {"k\u0131rm\u0131z\u0131", "tr ", false},  // nor is a domain with a blank
      {"k\u0131rm\u0131z\u0131", "", false},
      {"\u00E6ble", "dk", true},
      {"\u00E6ble", "is", true},
      {"c\u0153ur", "fr", true},
      {"c\u0153ur", "tg", true},  // the last domain of its row
      {"k\u0131r\u00E6", "tr", false},
      {"k\u0131r\u02BBm\u0131z\u0131", "tr", false},
      {"\u0455ave", "ru", false},
      {"plain", "com", true},
      {"", "com", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(written_in_national_alphabet(row.label, row.domain), row.national) << row.label << " ." << row.domain;
}

// Under every domain its row names, a word that reads as ASCII only through
// a row's letter keeps its Unicode form; under .com and .org it does not.
TEST(NationalLetters, EveryDomainOfARowKeepsItsWordsInUnicode) {
  for (const NationalLetter& row : national_letters()) {
    const std::string word = "n" + utf8(row.letter) + "t";
    std::vector<std::string_view> domains = domains_of(row);
    const std::size_t named = domains.size();
    domains.insert(domains.end(), {"com", "org"});
    for (std::size_t i = 0; i < domains.size(); ++i) {
      const std::string unicode = word + "." + std::string(domains[i]);
      const auto ascii = domain_to_ascii(unicode);
      ASSERT_TRUE(ascii) << unicode;
      const HostDisplay d = check_host_homograph(*ascii);
      if (i < named) {
        EXPECT_EQ(d, (HostDisplay{unicode, false, std::nullopt})) << unicode;
      } else {
        EXPECT_EQ(d, (HostDisplay{*ascii, true, HomographReason::AsciiLookalike})) << unicode;
      }
    }
  }
}

}  // namespace
}  // namespace tessary::url
