#include <gtest/gtest.h>

#include <span>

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
      {"a\u20E3.com", RestrictedCharacter},  // a letter in a keycap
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

TEST(HostHomograph, ReasonBytes) {
  EXPECT_EQ(static_cast<int>(HomographReason::MixedScripts), 0);
  EXPECT_EQ(static_cast<int>(HomographReason::WholeScriptConfusable), 1);
  EXPECT_EQ(static_cast<int>(HomographReason::ToUnicodeFailed), 2);
  EXPECT_EQ(static_cast<int>(HomographReason::AsciiLookalike), 3);
  EXPECT_EQ(static_cast<int>(HomographReason::RestrictedCharacter), 4);
  EXPECT_EQ(static_cast<int>(HomographReason::ProlongedSoundMarkOutsideKana), 5);
  EXPECT_EQ(kNoHomographReason, 0xFF);
}

}  // namespace
}  // namespace tessary::url
