#include "common/text.h"

#include <string>

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace tessary {
namespace {

// The edges of well-formed UTF-8: the lowest and highest second byte after
// each lead that narrows it, and the bytes that start no sequence.
TEST(Utf8, WellFormedAtEveryEdge) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"\x7F", true},          {"\x80", false},         {"\xC1\xBF", false},
      {"\xC2\x80", true},      {"\xDF\xBF", true},      {"\xE0\x9F\xBF", false},
      {"\xE0\xA0\x80", true},  {"\xED\x9F\xBF", true},  {"\xED\xA0\x80", false},
      {"\xEE\x80\x80", true},  {"\xF0\x8F\xBF\xBF", false}, {"\xF0\x90\x80\x80", true},
      {"\xF4\x8F\xBF\xBF", true}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},     {"\xE2\x82\xAC", true},  {"\xE2\x28\xAC", false},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    EXPECT_EQ(is_valid_utf8(bytes), c.valid) << testing::PrintToString(bytes);
    std::size_t pos = 0;
    const char32_t decoded = decode_utf8(bytes, pos);
    if (c.valid) {
      EXPECT_EQ(pos, bytes.size()) << testing::PrintToString(bytes);
      EXPECT_NE(decoded, 0xFFFDU) << testing::PrintToString(bytes);
    } else {
      EXPECT_EQ(pos, 1U) << testing::PrintToString(bytes);
      EXPECT_EQ(decoded, 0xFFFDU) << testing::PrintToString(bytes);
    }
  }
}

// A cut never splits a sequence: it steps back to the sequence's lead.
TEST(Utf8Prefix, CutsBetweenSequences) {
  struct Case {
    std::string_view text;
    std::size_t max_bytes;
    std::string_view prefix;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},          {"abc", 3, "abc"},           {"abc", 2, "ab"},
      {"aéb", 2, "a"},       {"aéb", 3, "aé"},  {"日x", 2, ""},
      {"😀", 3, ""},      {"x😀", 5, "x😀"}, {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_prefix(c.text, c.max_bytes), c.prefix) << c.text << " " << c.max_bytes;
  }
}

// What does not show as itself: every class, at its edges, against
// neighbours that do show.
TEST(HiddenCharacter, ClassesAndTheirNeighbours) {
  struct Case {
    char32_t c;
    bool hidden;
  };
  const Case cases[] = {
      {0x00, true},    {0x1F, true},    {0x20, false},   {0x7E, false},   {0x7F, true},
      {0x80, true},    {0x9F, true},    {0xA0, false},                                    // C0, DEL, C1
      {0xAD, true},    {0x200B, true},  {0x200D, true},  {0x200E, true},  {0x202E, true},  // format
      {0x2066, true},  {0xFEFF, true},  {0x061C, true},  {0xE0041, true},
      {0x2028, true},  {0x2029, true},  {0x2027, false},                                   // separators
      {0xFDD0, true},  {0xFDEF, true},  {0xFFFE, true},  {0x10FFFF, true}, {0xFDCF, false},  // noncharacters
      {0xE000, true},  {0xF0000, true},  {0x0378, true},                                  // private use, unassigned
      {0x3164, true},  {0xFE0F, true},  {0x034F, true},  {0x180B, true},                   // show as nothing
      {0xE9, false},   {0x0301, false}, {0x3000, false}, {0xFFFD, false}, {0x1F600, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_hidden_character(c.c), c.hidden) << std::hex << static_cast<std::uint32_t>(c.c);
}

// Blanks and characters that show as nothing go from both ends, every one
// of them; what a reader sees stays, inside the text too, and bytes that
// are not UTF-8 are never taken for either.
TEST(TrimBlanksAndIgnorables, LeavesWhatShows) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"pdf", "pdf"},
      {" \t\n\v\f\rpdf \t", "pdf"},
      {"\u00A0\u1680\u2007\u202F\u205F\u3000pdf\u0085\u2028\u2029", "pdf"},
      // Default ignorables, none of them white space: soft hyphen, combining
      // grapheme joiner, Hangul filler, Mongolian vowel separator, zero-width
      // space, non-joiner and joiner, left-to-right mark, word joiner,
      // invisible plus, byte order mark, a variation selector and a tag.
      {"\u00AD\u034F\u115F\u180Epdf\u200B\u200C\u200D\u200E\u2060\u2064\uFEFF\uFE0F"
       "\U000E0041",
       "pdf"},
      // Blanks that are neither: the braille blank, the hieroglyph blanks,
      // the Khitan filler and the null notehead.
      {"\u2800\U00013441pdf\U00013442\U00016FE4\U0001D159", "pdf"},
      {"\u3000\u200B \u00AD\u2800", ""},
      {"", ""},
      {"p\u00A0d\u200Bf", "p\u00A0d\u200Bf"},
      // A combining accent, the replacement character and a braille cell
      // with a dot show.
      {"\u0301pdf\uFFFD", "\u0301pdf\uFFFD"},
      {"\u2801pdf\u2801", "\u2801pdf\u2801"},
      {"\xA0pdf\xC2", "\xA0pdf\xC2"},
      {" \xE2\x80pdf\xE2\x80\x8B", "\xE2\x80pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_blanks_and_ignorables(c.text), c.trimmed) << testing::PrintToString(c.text);
  }
  // Plain white space trimming keeps the ignorables and the other blanks.
  EXPECT_EQ(trim_unicode_white_space("\u200B pdf\u00AD\u2800 "), "\u200B pdf\u00AD\u2800");
}

// What a reader sees: the ignorables go wherever they stand, blanks only
// at the ends; the blanks inside stay, and bytes that are not UTF-8 stay
// as they are.
TEST(TextAsShown, DropsWhatShowsAsNothing) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"pdf", "pdf"},
      {"PDF", "PDF"},
      {"pd\u200Bf", "pdf"},
      {"p\u00ADdf", "pdf"},
      {"\u2060p\u200Dd\uFE0Ff\U000E0041", "pdf"},
      {" pdf\u2800", "pdf"},
      // Blanks at the ends with ignorables between them and the letters.
      {"\u2800\u200B pdf \u00AD\u3000", "pdf"},
      {"p df", "p df"},
      {"p\u2800df", "p\u2800df"},
      {"p\u200B \u200Bdf", "p df"},
      {"\u200B", ""},
      {" \u200B\u2800\t", ""},
      {"", ""},
      {"pdf\u0301", "pdf\u0301"},
      {"p\xA0" "d\xE2\x80\x8B" "f\xE2\x80", "p\xA0" "df\xE2\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_as_shown(c.text), c.shown) << testing::PrintToString(c.text);
  }
}

std::string name_of(char32_t c) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  return U_SUCCESS(status) ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

bool ends_with_word(std::string_view name, std::string_view word) {
  return name.size() > word.size() && name.ends_with(word) && name[name.size() - word.size() - 1] == ' ';
}

bool is_punctuation(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_P_MASK) != 0;
}

// The blanks, walked over every code point as the ICU in use has them:
// every White_Space and Default_Ignorable_Code_Point character, and every
// letter, mark or symbol Unicode names a blank or a filler (the braille
// blank, the hieroglyph blanks, the Hangul and Khitan fillers; the gap and
// line fillers are punctuation that shows). Beyond those, only the null
// notehead, a notehead drawn as nothing. Of the two kinds, blanks and what
// shows as nothing, only White_Space is a blank.
TEST(BlankOrIgnorable, AllThatUnicodeCallsBlankAndNothingElse) {
  std::size_t blanks = 0, ignorables = 0, neither = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const bool white_space = u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
    const bool ignorable = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
    // Unassigned and private-use code points have no name.
    const std::string name = u_isdefined(static_cast<UChar32>(c)) ? name_of(c) : std::string();
    const bool named_blank =
        !is_punctuation(c) && (ends_with_word(name, "BLANK") || ends_with_word(name, "FILLER"));
    EXPECT_EQ(is_default_ignorable(c), ignorable) << std::hex << static_cast<std::uint32_t>(c);
    if (white_space) {
      EXPECT_TRUE(is_blank_character(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    if (named_blank || ignorable) {
      EXPECT_TRUE(is_blank_or_ignorable(c)) << std::hex << static_cast<std::uint32_t>(c) << " " << name;
    }
    if (is_blank_character(c) && !white_space && !ignorable) {
      ++neither;
      EXPECT_TRUE(named_blank || name == "MUSICAL SYMBOL NULL NOTEHEAD") << name;
    }
    if (ignorable && !white_space) {
      EXPECT_FALSE(is_blank_character(c)) << name;
    }
    blanks += is_blank_character(c);
    ignorables += ignorable;
  }
  EXPECT_EQ(neither, 5U);
  EXPECT_EQ(blanks, 30U);
  EXPECT_GE(ignorables, 4174U);  // as in Unicode 15
  // Named so, yet drawn: the blank symbol, the symbol for space, the
  // ideographic half fill space, a braille cell with a dot, the gap fillers.
  for (char32_t c : {0x2422, 0x2420, 0x303F, 0x2801, 0xA8F9, 0x1144E}) {
    EXPECT_FALSE(is_blank_or_ignorable(c)) << name_of(c);
  }
}

// A quoted text stays on one line and shows every character it holds.
TEST(QuotedForMessage, EscapesWhatDoesNotPrint) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text, caf\u00e9 \u65e5\u672c", "\"plain text, caf\u00e9 \u65e5\u672c\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\t\r\n", "\"\\t\\r\\n\""},
      {std::string("\0x", 2), "\"\\0x\""},
      {"\x1b[31m\x7f", "\"\\u{1b}[31m\\u{7f}\""},
      {"\u0085\u00a0\u2028\u202e\u200b", "\"\\u{85}\\u{a0}\\u{2028}\\u{202e}\\u{200b}\""},
      {"e\u0301", "\"e\\u{301}\""},
      {"a\u3164b", "\"a\\u{3164}b\""},
      {"\xff", "\"\uFFFD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(quoted_for_message(c.text), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace tessary
