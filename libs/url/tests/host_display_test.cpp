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
  EXPECT_EQ(kNoHomographReason, 0xFF);
}

}  // namespace
}  // namespace tessary::url
