#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>

#include <span>
#include <sstream>

#include "identifier_letters.h"
#include "url/host_display.h"
#include "url/idna.h"

namespace tessary::url {
namespace {

struct Row {
  const char* host;
  const char* shown;
  std::optional<HomographReason> reason;  // forced exactly when present
};

void expect_shown(std::span<const Row> rows) {
  for (const Row& row : rows) {
    HostDisplay d = check_host_homograph(row.host);
    EXPECT_EQ(d.text, row.shown) << row.host;
    EXPECT_EQ(d.forced_punycode, row.reason.has_value()) << row.host;
    EXPECT_EQ(d.reason, row.reason) << row.host;
  }
}

TEST(HostHomograph, ShownInUnicodeUnlessRefused) {
  using enum HomographReason;
  const Row rows[] = {
      {"www.example.com", "www.example.com", std::nullopt},
      {"", "", std::nullopt},
      {"EXAMPLE.com", "EXAMPLE.com", std::nullopt},  // plain ASCII is shown as given
      // Latin with accents stays Unicode.
      {"xn--mnchen-3ya.de", "m\xC3\xBCnchen.de", std::nullopt},
      // Cyrillic "apple", every letter a look-alike: refused.
      {"xn--80ak6aa92e.com", "xn--80ak6aa92e.com", WholeScriptConfusable},
      // The same word with one Cyrillic letter that is not a look-alike.
      {"xn--80akrta.com", "\xD0\xB0\xD1\x80\xD1\x80\xD0\xBB\xD0\xB5.com", std::nullopt},
      // A Cyrillic word that is no look-alike at all.
      {"xn--e1afmkfd.com", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.com", std::nullopt},
      // Cyrillic a followed by Latin letters.
      {"xn--pple-43d.com", "xn--pple-43d.com", MixedScripts},
      // Han with Hiragana, Hangul with Han pass; Hangul with Katakana does not.
      {"xn--38jv62nb2a.jp", "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\x94.jp", std::nullopt},
      {"xn--vcsv450a.kr", "\xED\x95\x9C\xE5\x9B\xBD.kr", std::nullopt},
      {"xn--lck9270c.kr", "xn--lck9270c.kr", MixedScripts},
      // Greek with a letter outside the list.
      {"xn--mxacd.gr", "\xCE\xB1\xCE\xB2\xCE\xB3.gr", std::nullopt},
      // Invalid Punycode, and a label that decodes to characters IDNA maps.
      {"xn--zz-.com", "xn--zz-.com", ToUnicodeFailed},
      {"xn--mi7cc.com", "xn--mi7cc.com", ToUnicodeFailed},
      // The first failing label decides.
      {"xn--pple-43d.xn--80ak6aa92e.com", "xn--pple-43d.xn--80ak6aa92e.com", MixedScripts},
      // Unicode given directly is checked the same way.
      {"\xD0\xB0\xD1\x80\xD1\x80\xD3\x8F\xD0\xB5.com", "\xD0\xB0\xD1\x80\xD1\x80\xD3\x8F\xD0\xB5.com",
       WholeScriptConfusable},
  };
  expect_shown(rows);
}

// Labels that pass the script tests yet read as ASCII names, each character
// taken for what it looks like; words with a character that looks like no
// ASCII text keep their Unicode form.
TEST(HostHomograph, LabelsThatReadAsAsciiAreRefused) {
  using enum HomographReason;
  const Row rows[] = {
      // Latin look-alikes: script g and dotless i ("gmail"), alpha ("apple").
      {"xn--mal-kua13m.com", "xn--mal-kua13m.com", AsciiLookalike},
      {"xn--pple-p5b.com", "xn--pple-p5b.com", AsciiLookalike},
      // Cyrillic words with izhitsa, which the fixed list lacks ("save", "dev").
      {"xn--80ak8gtf.com", "xn--80ak8gtf.com", AsciiLookalike},
      {"xn--e1a2ksq.com", "xn--e1a2ksq.com", AsciiLookalike},
      // Cherokee capitals ("STAR").
      {"xn--68dby4q.com", "xn--68dby4q.com", AsciiLookalike},
      // U+2044 FRACTION SLASH passes for "/": "bank.com/login.attacker.net".
      {"bank.xn--comlogin-g03d.attacker.net", "bank.xn--comlogin-g03d.attacker.net", AsciiLookalike},
      // Unicode given directly is judged the same way.
      {"\u0455\u0430\u0475\u0435.com", "\u0455\u0430\u0475\u0435.com", AsciiLookalike},
      // A label the script tests refuse keeps their reason.
      {"xn--mal-kua13m.xn--pple-43d.com", "xn--mal-kua13m.xn--pple-43d.com", MixedScripts},
      // Accented Latin, Cyrillic with el (no Latin look-alike), Han, emoji.
      {"xn--bcher-kva.de", "b\u00fccher.de", std::nullopt},
      {"xn--80akrta.com", "\u0430\u0440\u0440\u043B\u0435.com", std::nullopt},
      {"xn--wgv71a119e.jp", "\u65E5\u672C\u8A9E.jp", std::nullopt},
      {"xn--e28h.com", "\U0001F600.com", std::nullopt},
      {"xn--53h.xn--e28h.com", "\u2615.\U0001F600.com", std::nullopt},
  };
  expect_shown(rows);
}

// Rows written in Unicode. The check is handed the ASCII form, as the address
// parser hands it, and shows the Unicode form exactly when no reason refuses
// the host.
struct UnicodeRow {
  const char* unicode;
  std::optional<HomographReason> reason;
};

void expect_shown_from_ascii(std::span<const UnicodeRow> rows) {
  for (const UnicodeRow& row : rows) {
    const auto ascii = domain_to_ascii(row.unicode);
    ASSERT_TRUE(ascii) << row.unicode;
    const HostDisplay d = check_host_homograph(*ascii);
    EXPECT_EQ(d.text, row.reason ? *ascii : std::string(row.unicode)) << row.unicode;
    EXPECT_EQ(d.forced_punycode, row.reason.has_value()) << row.unicode;
    EXPECT_EQ(d.reason, row.reason) << row.unicode;
  }
}

// Letters, dots and hyphens that the confusable skeleton maps to themselves,
// beside names in everyday scripts that keep their Unicode form.
TEST(HostHomograph, LookalikesOfLettersDotsAndHyphensAreRefused) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      // Latin small capitals.
      {"\u1D18\u1D00\u028F\u1D18\u1D00\u029F.com", RestrictedCharacter},
      {"\u0262oogle.com", RestrictedCharacter},
      {"\u1D00pple.com", RestrictedCharacter},
      // Canadian syllabics that read "CASH".
      {"\u1455\u15E9\u1515\u157C.com", RestrictedCharacter},
      // Middle dot, dot operator, bullet and katakana middle dot as a dot.
      // The katakana middle dot belongs to the scripts of East Asia, so
      // between Latin letters it mixes scripts; between kana it is refused
      // for what it is.
      {"login.bank\u00B7com", RestrictedCharacter},
      {"bank\u22C5com.attacker.net", RestrictedCharacter},
      {"bank\u2022com.attacker.net", RestrictedCharacter},
      {"ab\u30FBcd.jp", MixedScripts},
      {"\u3042\u30FB\u3044.jp", RestrictedCharacter},
      // The long-vowel mark as a hyphen: it belongs to the kana, so between
      // Latin letters it mixes scripts.
      {"bank\u30FCcom.com", MixedScripts},
      // The tests run in turn over every label: a restricted character in a
      // later label is reported before a stray long-vowel mark in an earlier one.
      {"\u6F22\u30FC.bank\u00B7com", RestrictedCharacter},
      // Everyday names.
      {"\u03B5\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC.gr", std::nullopt},
      {"\u043F\u0440\u0438\u043C\u0435\u0440.\u0440\u0444", std::nullopt},
      {"\u30E9\u30FC\u30E1\u30F3.jp", std::nullopt},
      {"\u65E5\u672C\u8A9E.jp", std::nullopt},
      {"\uD55C\uAD6D.kr", std::nullopt},
      {"\u0E44\u0E17\u0E22.th", std::nullopt},
      {"\u0645\u062B\u0627\u0644.eg", std::nullopt},
      {"\u0939\u093F\u0928\u094D\u0926\u0940.in", std::nullopt},
      {"m\u00FCnchen.de", std::nullopt},
      {"col\u00B7lecci\u00F3.cat", std::nullopt},
      {"\U0001F600.com", std::nullopt},
  };
  expect_shown_from_ascii(rows);
}

// A label's scripts are those that each of its characters can be written in
// (its script extensions): a mark of another script than the letters it
// stands on mixes scripts, while the accents that every script shares do
// not. Han goes with kana and with Hangul; kana and Hangul do not go
// together.
TEST(HostHomograph, ScriptsAreTheOnesEveryCharacterIsWrittenIn) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      // Arabic vowel signs on Latin words that read as no ASCII name.
      {"m\u00FCn\u064Bchen.de", MixedScripts},
      {"caf\u00E9\u0650.com", MixedScripts},
      // A kana voicing mark after Hangul.
      {"\uD55C\u3099.kr", MixedScripts},
      // Each mark in its own script: Arabic vowel signs, a kana voicing
      // mark after kana beside Han, Yoruba tones and a Cyrillic stress mark.
      {"\u0645\u064E\u062B\u064E\u0627\u0644.eg", std::nullopt},
      {"\u6F22\u5B57\u304B\u309A.jp", std::nullopt},
      {"\u00E0w\u1ECD\u0300.ng", std::nullopt},
      {"\u043F\u0440\u0438\u0301\u043C\u0435\u0440.\u0440\u0444", std::nullopt},
      // Katakana with hiragana, Hangul with Han; Han, Hangul and kana at once.
      {"\u30AB\u30BF\u304B\u306A.jp", std::nullopt},
      {"\uD55C\u570B\uC5B4.kr", std::nullopt},
      {"\u65E5\uD55C\u304B.jp", MixedScripts},
  };
  expect_shown_from_ascii(rows);
}

// A mark that NFC leaves apart from its letter can hide in it: on the dot of
// an i or a j or on an l, in the bar of an e or an s, in the tail of a y or
// a g, in a ligature. A label that reads as an ASCII name without such marks
// is refused before any test could keep it: the script tests, which they
// lift a Cyrillic look-alike out of, and the national letters. Marks held
// by precomposed letters are seen, and keep their label.
TEST(HostHomograph, LabelsThatReadAsAsciiWithoutTheirSeparateMarksAreRefused) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      // A dot above on i (what IDNA makes of a capital dotted I), on the
      // dotless i, twice, on j and on l.
      {"gi\u0307thub.com", AsciiLookalike},
      {"g\u0131\u0307thub.com", AsciiLookalike},
      {"ai\u0307\u0307rbnb.com", AsciiLookalike},
      {"j\u0307query.com", AsciiLookalike},
      {"googl\u0307e.com", AsciiLookalike},
      // A short stroke overlay on the bar of s or e.
      {"cas\u0335happ.com", AsciiLookalike},
      {"bitwarde\u0335n.com", AsciiLookalike},
      {"adobe\u0335.com", AsciiLookalike},
      // Cyrillic look-alikes that one mark lifts out of the whole-script
      // test, and the same letters without it.
      {"\u0441\u0430\u0455\u0335\u04BB\u0430\u0440\u0440.com", AsciiLookalike},
      {"\u0441\u0456\u0307\u0455\u0441\u043E.com", AsciiLookalike},
      {"\u0441\u0430\u0455\u04BB\u0430\u0440\u0440.com", WholeScriptConfusable},
      // A horn, an ogonek and a cedilla merging into r, g and y; a macron
      // lost in the fl ligature.
      {"stackover\u031Bflow.com", AsciiLookalike},
      {"bing\u0328.com", AsciiLookalike},
      {"lloy\u0327ds.com", AsciiLookalike},
      {"cloudfl\u0304are.com", AsciiLookalike},
      // Arabic vowel signs on Latin letters read as the ASCII name before
      // their scripts mix.
      {"net\u064Bflix.com", AsciiLookalike},
      {"appl\u0650y.com", AsciiLookalike},
      // Under a country's domain: no national alphabet writes these.
      {"g\u0131\u0307thub.com.tr", AsciiLookalike},
      {"i\u0307zmi\u0307r.com.tr", AsciiLookalike},
      // A word whose only marks stand apart over ASCII letters.
      {"m\u0300bo.ng", AsciiLookalike},
      // Marks held by precomposed letters, and national letters.
      {"\u1EA1pple.com", std::nullopt},
      {"pa\u1E8Fpal.com", std::nullopt},
      {"a\u00EDrbnb.com", std::nullopt},
      {"m\u00FCnchen.de", std::nullopt},
      {"g\u0117l\u0117s.lt", std::nullopt},
      {"\u017C\u00F3\u0142w.pl", std::nullopt},
      {"\u010Birasa.mt", std::nullopt},
      {"yaz\u0131l\u0131m.com.tr", std::nullopt},
      {"\u0131\u015F\u0131k.com.tr", std::nullopt},
      {"\u00E6ble.dk", std::nullopt},
      {"c\u0153ur.fr", std::nullopt},
      {"caf\u00E9.com", std::nullopt},
      // Yoruba letters keep their dots below once the tones are read away.
      {"\u1EB9\u0301k\u1ECD\u0301.ng", std::nullopt},
  };
  expect_shown_from_ascii(rows);
  // A letter and a mark that NFC joins are the precomposed letter.
  const auto joined = domain_to_ascii("ge\u0307le\u0307s.lt");
  ASSERT_TRUE(joined);
  EXPECT_EQ(check_host_homograph(*joined), (HostDisplay{"g\u0117l\u0117s.lt", false, std::nullopt}));
}

// One mark twice in a row, or more than four marks in a row, on one letter:
// counted in the decomposed form, where the marks of a precomposed letter
// stand beside the ones written after it and the marks of a letter come in
// their canonical order.
TEST(HostHomograph, StackedMarksAreRefused) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      {"\u0434\u043E\u0306\u0306\u043C.com", StackedMarks},
      // A dot below written between two dots above.
      {"\u0434\u043E\u0307\u0323\u0307\u043C.com", StackedMarks},
      // A diaeresis after the one of a precomposed letter.
      {"m\u00FC\u0308nchen.de", StackedMarks},
      // Five marks, and four.
      {"\u0434\u043E\u0300\u0301\u0302\u0303\u0304\u043C.com", StackedMarks},
      {"\u0434\u043E\u0300\u0301\u0302\u0303\u043C.com", std::nullopt},
      // Four with the two of a precomposed letter, and five.
      {"\u01D6\u0301\u0300.com", std::nullopt},
      {"\u01D6\u0301\u0300\u0306.com", StackedMarks},
      // Stacked marks refuse a host before its scripts are looked at.
      {"\u0434\u043E\u0306\u0306\u043Cx.com", StackedMarks},
      // Vietnamese and Yoruba letters with two marks each.
      {"vi\u1EC7t.vn", std::nullopt},
      {"\u1EB9\u0301k\u1ECD\u0301.ng", std::nullopt},
  };
  expect_shown_from_ascii(rows);
}

// A word that reads as ASCII only through letters of its country's own
// alphabet keeps its Unicode form under that country's domain, the last label
// of the host; under any other domain, or beside a character that no
// country's alphabet holds, it reads as the ASCII name it looks like.
TEST(HostHomograph, NativeLettersStayUnderTheirCountrysDomain) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      // Turkish, Azerbaijani, Danish, Norwegian, French.
      {"yaz\u0131l\u0131m.com.tr", std::nullopt},
      {"k\u0131rm\u0131z\u0131.com.tr", std::nullopt},
      {"h\u0131zl\u0131.tr", std::nullopt},
      {"q\u0131z\u0131l.az", std::nullopt},
      {"\u00E6ble.dk", std::nullopt},
      {"gr\u00E6s.no", std::nullopt},
      {"c\u0153ur.fr", std::nullopt},
      {"s\u0153ur.be", std::nullopt},
      {"c\u0153ur.re", std::nullopt},  // an overseas department
      {"yaz\u0131l\u0131m.k\u0131rm\u0131z\u0131.tr", std::nullopt},
      // Words whose skeleton keeps a mark or a letter of its own, as before.
      {"\u0131\u015F\u0131k.com.tr", std::nullopt},
      {"bl\u00E5b\u00E6r.no", std::nullopt},
      {"stra\u00DFe.de", std::nullopt},
      {"m\u00FCnchen.de", std::nullopt},
      // Final dots are not the domain.
      {"h\u0131zl\u0131.tr.", std::nullopt},
      {"h\u0131zl\u0131.tr..", std::nullopt},
      // Look-alikes of ASCII names under a domain no row names.
      {"g\u0131thub.com", AsciiLookalike},
      {"l\u0131nkedin.com", AsciiLookalike},
      {"p\u00E6ypal.com", AsciiLookalike},
      {"yaz\u0131l\u0131m.com", AsciiLookalike},
      // A native letter under another country's domain, or with its
      // country's code in a label before the last.
      {"\u00E6ble.fr", AsciiLookalike},
      {"c\u0153ur.dk", AsciiLookalike},
      {"k\u0131rm\u0131z\u0131.de", AsciiLookalike},
      {"h\u0131zl\u0131.tr.com", AsciiLookalike},
      // Letters of two countries in one label: no domain names both.
      {"k\u0131r\u00E6.tr", AsciiLookalike},
      {"k\u0131r\u00E6.dk", AsciiLookalike},
      // A native letter beside an apostrophe-like mark or script g.
      {"k\u0131r\u02BBm\u0131z\u0131.com.tr", AsciiLookalike},
      {"\u0261\u0131thub.com.tr", AsciiLookalike},
      // One label's native letters do not excuse another label.
      {"p\u00E6ypal.h\u0131zl\u0131.tr", AsciiLookalike},
      // Another script passing for Latin, even under its own country's domain.
      {"\u03C3\u03BF\u03C5.gr", AsciiLookalike},
      {"\u0455\u0430\u0475\u0435.ru", AsciiLookalike},
      // The other tests still judge a native word: the long-vowel mark
      // belongs to the kana, the bullet to no name.
      {"h\u0131zl\u0131\u30FCcom.tr", MixedScripts},
      {"h\u0131zl\u0131\u2022com.tr", RestrictedCharacter},
  };
  expect_shown_from_ascii(rows);
}

// Emoji keep their Unicode form, skin tones after a face or hand, keycaps
// and flags included; letters and words in frames, and the pieces of an
// emoji standing alone, read as something else.
TEST(HostHomograph, EmojiStayButLettersInFramesDoNot) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      {"\u2615.\U0001F600.com", std::nullopt},
      {"i\u2665ny.com", std::nullopt},
      {"\U0001F44D\U0001F3FD.com", std::nullopt},  // thumbs up, medium skin tone
      {"1\u20E3.com", std::nullopt},  // keycap one
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7.com", std::nullopt},  // two flags
      {"\U0001F170\U0001F17F\U0001F17Fle.com", RestrictedCharacter},  // framed A, P, P
      {"\U0001F197.com", RestrictedCharacter},  // framed OK
      {"\U0001F1E6\U0001F1F5ple.com", RestrictedCharacter},  // A and P, no flag
      {"\U0001F1E9\U0001F1EA\U0001F1EB.com", RestrictedCharacter},  // a flag and a lone letter
      {"\U0001F3FBa.com", RestrictedCharacter},  // a skin tone alone
      {"\U0001F600\U0001F3FB.com", RestrictedCharacter},  // after a face that takes none
      {"a\u20E3.com", AsciiLookalike},  // a letter in a keycap reads as the letter
  };
  expect_shown_from_ascii(rows);
}

// Two marks that stand only in a context of their own: the middle dot
// between the two l of Catalan, the long-vowel mark after kana.
TEST(HostHomograph, MarksStandOnlyInTheirOwnContext) {
  using enum HomographReason;
  const UnicodeRow rows[] = {
      {"paral\u00B7lel.cat", std::nullopt},
      {"l\u00B7l.cat", std::nullopt},
      {"a\u00B7l.cat", RestrictedCharacter},
      {"l\u00B7a.cat", RestrictedCharacter},
      {"l\u00B7.cat", RestrictedCharacter},
      {"\u00B7l.cat", RestrictedCharacter},
      {"l\u00B7\u00B7l.cat", RestrictedCharacter},
      {"\u3059\u3054\u30FC\u30FC\u3044.jp", std::nullopt},  // after hiragana, twice
      {"\u304B\u309A\u30FC.jp", std::nullopt},  // after a kana with its voicing mark
      {"\u30FC\u3042.jp", ProlongedSoundMarkOutsideKana},  // at the start
      {"\u6F22\u30FC.jp", ProlongedSoundMarkOutsideKana},  // after Han
      {"1\u30FC2.jp", ProlongedSoundMarkOutsideKana},  // between digits
  };
  expect_shown_from_ascii(rows);
}

// Hosts of thousands of labels are judged as short ones are: the Unicode
// form of every label, and the bidi rule across the whole name.
TEST(HostHomograph, LongHostsAreJudgedAsAWhole) {
  using enum HomographReason;
  auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  const std::string house = "\xD0\xB4\xD0\xBE\xD0\xBC";
  const std::string house_ascii = *domain_to_ascii(house);
  const std::string many = repeated(house_ascii + ".", 2000) + "com";
  const std::string filler = repeated("a.", 1000);
  const struct {
    std::string host;
    std::string shown;
    std::optional<HomographReason> reason;
  } rows[] = {
      {many, repeated(house + ".", 2000) + "com", std::nullopt},
      {many + ".xn--pple-43d.com", many + ".xn--pple-43d.com", MixedScripts},
      {"xn--4db." + filler + "1a.com", "xn--4db." + filler + "1a.com", ToUnicodeFailed},
      {"xn--4db." + filler + "a1.com", "\xD7\x90." + filler + "a1.com", std::nullopt},
  };
  for (const auto& row : rows) {
    HostDisplay d = check_host_homograph(row.host);
    EXPECT_EQ(d.text, row.shown) << row.host.substr(0, 12);
    EXPECT_EQ(d.reason, row.reason) << row.host.substr(0, 12);
  }
}

// Every nonspacing and enclosing mark ICU knows.
std::vector<char32_t> nonspacing_and_enclosing_marks() {
  std::vector<char32_t> marks;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const auto category = static_cast<UCharCategory>(u_charType(c));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK) marks.push_back(static_cast<char32_t>(c));
  }
  return marks;
}

// The letters a mark can hide on: the ASCII letters and the letters of the
// identifier set that read as ASCII, in the form IDNA leaves them (it lowers
// a capital, which its small letter then stands for).
std::vector<char32_t> letters_that_read_as_ascii() {
  std::vector<char32_t> letters;
  for (char32_t c = 'a'; c <= 'z'; ++c) letters.push_back(c);
  for (char32_t c : recommended_with_ascii_skeleton()) {
    const auto ascii = domain_to_ascii(utf8(c));
    if (ascii && domain_to_unicode(*ascii).text == utf8(c)) letters.push_back(c);
  }
  return letters;
}

std::string nfc(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  std::string out;
  if (U_SUCCESS(status))
    normalizer->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))),
                          status)
        .toUTF8String(out);
  EXPECT_TRUE(U_SUCCESS(status));
  return out;
}

// A host of one label, a letter with a mark and the letter again ("x\u0307x",
// "\u0430\u0306\u0430"), so that the label stays in the letter's script and
// direction; and its ASCII form, unless IDNA refuses it or changes it (maps
// or drops the mark).
struct MarkedHost {
  std::string unicode;
  std::optional<std::string> ascii;
};

MarkedHost marked_host(char32_t letter, char32_t mark) {
  MarkedHost host{utf8(letter) + utf8(mark) + utf8(letter) + ".com", std::nullopt};
  const auto ascii = domain_to_ascii(host.unicode);
  if (ascii && domain_to_unicode(*ascii).text == nfc(host.unicode)) host.ascii = *ascii;
  return host;
}

std::string code_points(char32_t letter, char32_t mark) {
  std::ostringstream out;
  out << std::hex << std::uppercase << "U+" << static_cast<uint32_t>(letter) << " U+" << static_cast<uint32_t>(mark);
  return out.str();
}

// Every mark of ICU's data that NFC leaves apart from a letter that reads as
// ASCII refuses the host as a look-alike, whatever the letter's script and
// the mark's, before the script tests and whatever else the mark is.
TEST(HostHomographMarks, EverySeparateMarkOnALetterThatReadsAsAsciiIsRefused) {
  const std::vector<char32_t> marks = nonspacing_and_enclosing_marks();
  const std::vector<char32_t> letters = letters_that_read_as_ascii();
  std::size_t judged = 0;
  std::vector<std::string> shown;  // the pairs whose host was not refused as it should be
  for (char32_t letter : letters) {
    const std::string base = utf8(letter);
    for (char32_t mark : marks) {
      const std::string mark_text = utf8(mark);
      if (nfc(base + mark_text) != base + nfc(mark_text)) continue;  // the letter takes the mark in
      const MarkedHost host = marked_host(letter, mark);
      if (!host.ascii) continue;
      ++judged;
      if (check_host_homograph(*host.ascii) != HostDisplay{*host.ascii, true, HomographReason::AsciiLookalike})
        shown.push_back(code_points(letter, mark));
    }
  }
  EXPECT_EQ(shown.size(), 0u) << "the first: " << (shown.empty() ? std::string() : shown.front());
  // The walk reaches the pairs: IDNA takes most of them.
  EXPECT_GT(judged, letters.size() * marks.size() / 2);
}

// A mark that NFC joins with a letter that reads as ASCII into a letter of
// the identifier set is part of that letter, as a reader sees it: the label
// keeps its Unicode form, as the precomposed letter alone would.
TEST(HostHomographMarks, AMarkThatAPrecomposedLetterHoldsKeepsItsLabel) {
  UErrorCode status = U_ZERO_ERROR;
  const USet* recommended = uspoof_getRecommendedSet(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  const std::vector<char32_t> marks = nonspacing_and_enclosing_marks();
  std::size_t judged = 0;
  for (char32_t letter : letters_that_read_as_ascii()) {
    for (char32_t mark : marks) {
      const std::string composed = nfc(utf8(letter) + utf8(mark));
      std::size_t pos = 0;
      const char32_t precomposed = decode_utf8(composed, pos);
      if (pos != composed.size() || !uset_contains(recommended, static_cast<UChar32>(precomposed))) continue;
      const MarkedHost host = marked_host(letter, mark);
      if (!host.ascii) continue;  // IDNA maps it (Greek letters with iota subscript)
      ++judged;
      EXPECT_EQ(check_host_homograph(*host.ascii), (HostDisplay{nfc(host.unicode), false, std::nullopt}))
          << code_points(letter, mark);
    }
  }
  // The Latin letters with accents alone number more than a hundred.
  EXPECT_GT(judged, 100u);
}

TEST(HostHomograph, ReasonBytes) {
  EXPECT_EQ(static_cast<int>(HomographReason::MixedScripts), 0);
  EXPECT_EQ(static_cast<int>(HomographReason::WholeScriptConfusable), 1);
  EXPECT_EQ(static_cast<int>(HomographReason::ToUnicodeFailed), 2);
  EXPECT_EQ(static_cast<int>(HomographReason::AsciiLookalike), 3);
  EXPECT_EQ(static_cast<int>(HomographReason::RestrictedCharacter), 4);
  EXPECT_EQ(static_cast<int>(HomographReason::ProlongedSoundMarkOutsideKana), 5);
  EXPECT_EQ(static_cast<int>(HomographReason::StackedMarks), 6);
  EXPECT_EQ(kNoHomographReason, 0xFF);
}

}  // namespace
}  // namespace tessary::url
