/*
 * Tests of the percent-encoding library: which printable bytes each encode set holds, upper-case
 * escapes and "+" for blanks, decoding of well-formed escapes only, lossy UTF-8 decoding, text
 * decoded for display, and form-urlencoded parsing and serialising with a round trip.
 */
#include <gtest/gtest.h>

#include "url/encoding.h"

namespace tessary::url {
namespace {

// Each row lists, in byte order, the printable bytes from 0x20 to 0x7E that the set holds; the
// four checks after it hold controls, DEL and bytes above 0x7F in every set, C0Control included,
// which holds no printable byte.
TEST(PercentEncodeSets, EachSetAddsItsCharacters) {
  struct Row {
    EncodeSet set;
    const char* encoded;  // printable ASCII bytes in the set
  };
  const Row rows[] = {
      {EncodeSet::C0Control, ""},
      {EncodeSet::Fragment, " \"<>`"},
      {EncodeSet::Query, " \"#<>"},
      {EncodeSet::SpecialQuery, " \"#'<>"},
      {EncodeSet::Path, " \"#<>?^`{}"},
      {EncodeSet::Userinfo, " \"#/:;<=>?@[\\]^`{|}"},
      {EncodeSet::Component, " \"#$%&+,/:;<=>?@[\\]^`{|}"},
      {EncodeSet::FormUrlencoded, " !\"#$%&'()+,/:;<=>?@[\\]^`{|}~"},
  };
  for (const Row& row : rows) {
    std::string in_set;
    for (int b = 0x20; b <= 0x7E; ++b)
      if (in_encode_set(static_cast<unsigned char>(b), row.set)) in_set.push_back(static_cast<char>(b));
    EXPECT_EQ(in_set, row.encoded) << static_cast<int>(row.set);
    EXPECT_TRUE(in_encode_set(0x00, row.set));
    EXPECT_TRUE(in_encode_set(0x1F, row.set));
    EXPECT_TRUE(in_encode_set(0x7F, row.set));
    EXPECT_TRUE(in_encode_set(0xFF, row.set));
  }
}

TEST(PercentEncode, UpperCaseHexAndPlusForBlank) {
  // The blank and both UTF-8 bytes of é are escaped in upper-case hex; "/" is not in the Path set
  // and stays.
  EXPECT_EQ(percent_encode("a b\xC3\xA9/", EncodeSet::Path), "a%20b%C3%A9/");
  std::string out;
  // The final true writes a blank as "+"; "*-._" stay while "~" is in the form set and becomes
  // %7E.
  percent_encode_append(out, "a b*-._~", EncodeSet::FormUrlencoded, true);
  EXPECT_EQ(out, "a+b*-._%7E");
}

TEST(PercentDecode, OnlyWellFormedEscapes) {
  // Lower-case hex ("%4a") decodes; "%zz", the cut-short "%4" and the lone "%" stay as written.
  EXPECT_EQ(percent_decode("%41%4a%zz%4%"), "AJ%zz%4%");
  EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
}

// E2 82 is one cut-short sequence, one U+FFFD; E0 cannot be followed by 80, so each byte is its
// own subpart, two; ED A0 (a surrogate) and F4 90 (above U+10FFFF) likewise give three and four.
TEST(Utf8DecodeLossy, MaximalSubpartsBecomeOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(utf8_decode_lossy("ok \xC3\xA9"), "ok \xC3\xA9");
  EXPECT_EQ(utf8_decode_lossy("\xFF"), r);
  EXPECT_EQ(utf8_decode_lossy("\xE2\x82"), r);          // truncated: one
  EXPECT_EQ(utf8_decode_lossy("\xE0\x80"), r + r);      // overlong start: two
  EXPECT_EQ(utf8_decode_lossy("\xED\xA0\x80"), r + r + r);  // surrogate
  EXPECT_EQ(utf8_decode_lossy("\xF4\x90\x80\x80"), r + r + r + r);
}

// Text decoded for a user keeps, as written, every character that would
// not show as itself, and decodes all the rest.
TEST(DecodeForDisplay, KeepsHiddenCharactersAsWritten) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string written;
    PlusSign plus;
    std::string shown;
  };
  // Kept escaped are U+202E, U+200B, newline, NUL, DEL, U+0085, U+2028, U+2029, the noncharacters
  // U+FDD0 and U+FFFE, and U+3164; around U+200E, %41 and %42 still decode, and a raw U+202E comes
  // back escaped.
  const Case cases[] = {
      {"%64elete", PlusSign::Itself, "delete"},
      {"caf%C3%A9", PlusSign::Itself, "caf\xC3\xA9"},
      {"caf\xC3\xA9", PlusSign::Itself, "caf\xC3\xA9"},
      {"%E2%80%AEeteled", PlusSign::Itself, "%E2%80%AEeteled"},
      {"%e2%80%ae%E2%80%8b", PlusSign::Itself, "%e2%80%ae%E2%80%8b"},  // as written, case too
      {"delete%0A", PlusSign::Itself, "delete%0A"},
      {"de%00lete", PlusSign::Itself, "de%00lete"},
      {"a%7Fb%C2%85c", PlusSign::Itself, "a%7Fb%C2%85c"},
      {"a%E2%80%A8b%E2%80%A9", PlusSign::Itself, "a%E2%80%A8b%E2%80%A9"},
      {"%EF%B7%90%EF%BF%BE", PlusSign::Itself, "%EF%B7%90%EF%BF%BE"},
      {"de%E3%85%A4lete", PlusSign::Itself, "de%E3%85%A4lete"},
      {"%41%E2%80%8E%42", PlusSign::Itself, "A%E2%80%8EB"},
      {"\xE2\x80\xAEx", PlusSign::Itself, "%E2%80%AEx"},  // never escaped: shown escaped
      // Not UTF-8: one U+FFFD per maximal subpart, as before.
      {"%FF%E2%82x", PlusSign::Itself, r + r + "x"},
      {"%E2%80", PlusSign::Itself, r},
      {"a+b%20c", PlusSign::Itself, "a+b c"},
      {"a+b%20c", PlusSign::Blank, "a b c"},
      {"%2", PlusSign::Itself, "%2"},
      {"%zz%25", PlusSign::Itself, "%zz%"},
      {"", PlusSign::Blank, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_for_display(c.written, c.plus), c.shown) << c.written;
  }
}

TEST(FormUrlencoded, ParseSplitsDecodesAndKeepsOrder) {
  // Empty pairs between "&" vanish, a name without "=" gets an empty value, only the first "="
  // splits, %FF becomes U+FFFD, "%zz" stays, and an empty name is kept.
  auto pairs = form_urlencoded_parse("a=1&&b&c=x+y%20z&a=%C3%A9=&%FF=%zz&=v");
  std::vector<FormPair> expected = {
      {"a", "1"}, {"b", ""}, {"c", "x y z"}, {"a", "\xC3\xA9="}, {"\xEF\xBF\xBD", "%zz"}, {"", "v"}};
  EXPECT_EQ(pairs, expected);
  EXPECT_TRUE(form_urlencoded_parse("").empty());
  EXPECT_TRUE(form_urlencoded_parse("&&&").empty());
}

TEST(FormUrlencoded, SerializeRoundTrips) {
  std::vector<FormPair> pairs = {{"a b", "c&d=e"}, {"\xC3\xA9", ""}, {"*-._", "~!'()"}};
  // A blank becomes "+", "*-._" stay and "~!'()" are escaped; parsing the result gives back the
  // pairs.
  std::string text = form_urlencoded_serialize(pairs);
  EXPECT_EQ(text, "a+b=c%26d%3De&%C3%A9=&*-._=%7E%21%27%28%29");
  EXPECT_EQ(form_urlencoded_parse(text), pairs);
}

}  // namespace
}  // namespace tessary::url
