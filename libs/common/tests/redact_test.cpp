#include "common/redact.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

class Redact : public ::testing::TestWithParam<Case> {};

TEST_P(Redact, ReducesText) { EXPECT_EQ(redact_for_diagnostics(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Rules, Redact,
    ::testing::Values(
        // white space
        Case{"", ""}, Case{" \t\r\n", ""}, Case{"\xC2\xA0 inner  text\xE3\x80\x80", "inner  text"},
        // URL form
        Case{"https://Example.COM", "https://Example.COM"},
        Case{"https://user:pw@host.test:8443/path?q=1#f", "https://host.test:8443/[11 chars]"},
        Case{"ftp://a@b@c", "ftp://c"}, Case{"https://user@", "https://"},
        Case{"https:///x/y", "https:///[4 chars]"}, Case{"x://h?q", "x://h/[2 chars]"},
        Case{"abcdefghijklmnopq://host", "abcdefghijklmnopq://host"},  // 17 bytes: too long
        Case{"://host", "://host"}, Case{"a b://host", "a b://host"},
        // path form
        Case{"/home/u/.bashrc", "[path len=15 ext=bashrc]"},
        Case{"/a/b.tar.gz", "[path len=11 ext=gz]"}, Case{"/a/file.", "[path len=8 ext=]"},
        Case{"/a/file.abcdefghi", "[path len=17 ext=none]"}, Case{"/a/f.a-b", "[path len=8 ext=none]"},
        Case{"/a/f_b", "[path len=6 ext=none]"}, Case{"~/notes.txt", "[path len=11 ext=txt]"},
        Case{"see C:\\Users\\x.doc", "[path len=18 ext=doc]"}, Case{"/dir/", "[path len=5 ext=none]"},
        Case{"/" + std::string(100, 'a'), "[path len=101 ext=none]"},
        // user information without a qualifying "://": nothing up to the last at sign
        Case{"user:SECRETPW@proxy.corp", "proxy.corp"}, Case{"https:alice:S3CRET@proxy", "proxy"},
        Case{"a b://u:pw@host", "host"}, Case{"u:p@ss@host:8080", "host:8080"},
        Case{"https:\\\\alice:pw@proxy", "[path len=22 ext=none]"}, Case{" alice@ ", ""},
        Case{"~/u:pw@x.txt", "[path len=12 ext=txt]"},
        Case{"u:pw@" + std::string(60, 'h'), "[redacted len=65]"},
        // length form
        Case{std::string(64, 'x'), std::string(64, 'x')},
        Case{std::string(65, 'x'), "[redacted len=65]"},
        Case{[] {
               std::string s;
               for (int i = 0; i < 30; ++i) s += "\xE2\x82\xAC";
               return s;
             }(),
             "[redacted len=90]"}));

}  // namespace
}  // namespace tessary

namespace tessary {
namespace {

TEST(TrimWhiteSpace, AnyBytesAreSafe) {
  EXPECT_EQ(redact_for_diagnostics("\xE2\x85"), "\xE2\x85");
  EXPECT_EQ(redact_for_diagnostics(" \xC2\x85x\xC2"), "x\xC2");
  EXPECT_EQ(redact_for_diagnostics("\xC2\x85\xFF\xC2\x85"), "\xFF");
  EXPECT_EQ(redact_for_diagnostics("\xF0\x9F\x98"), "\xF0\x9F\x98");
  EXPECT_EQ(redact_for_diagnostics("a\xC2\x85\x85"), "a\xC2\x85\x85");
}

}  // namespace
}  // namespace tessary
