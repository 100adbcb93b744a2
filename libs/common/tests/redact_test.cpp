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
        // user information holding "/", "?" or "#": up to the last at sign goes
        Case{"https://%ff:S3CRET/PW@h/", "https://h/[1 chars]"},
        Case{"https://u:S3?C#R/T@h.test:8443", "https://h.test:8443"},
        Case{"https://h/@writer?x", "https://writer/[2 chars]"},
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

namespace tessary {
namespace {

struct UserInfoCase {
  const char* name;
  std::string input;
  std::string expected;
};

class WithoutUserInfo : public ::testing::TestWithParam<UserInfoCase> {};

TEST_P(WithoutUserInfo, DropsUserInformationOnly) {
  EXPECT_EQ(without_user_info(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutUserInfo,
    ::testing::Values(
        // Addresses: everything of the authority up to its last at sign goes.
        UserInfoCase{"address", "https://user:S3CRETPW@h/", "https://h/"},
        UserInfoCase{"last_at_sign", "https://u:p@ss@host:8443/x?y#z", "https://host:8443/x?y#z"},
        UserInfoCase{"user_alone", "ftp://alice@files.test", "ftp://files.test"},
        UserInfoCase{"empty_host", "https://u:p@", "https://"},
        UserInfoCase{"backslashes", "x/https:\\\\u:p@h\\y", "x/https:\\\\h\\y"},
        UserInfoCase{"no_slashes", "x/https:u:p@h", "x/https:h"},
        // At the start of the text a scheme cannot be told from a user name:
        // both go.
        UserInfoCase{"no_slashes_at_start", "https:u:p@h/", "h/"},
        UserInfoCase{"backslashes_at_start", "https:\\\\u:p@h\\x", "h\\x"},
        UserInfoCase{"one_slash", "https:/u:p@h/", "https:/h/"},
        UserInfoCase{"three_slashes", "https:///u:p@h", "https:///h"},
        UserInfoCase{"tab_in_slashes", "https:/\t/u:p@h", "https:/\t/h"},
        UserInfoCase{"backslash_in_user", "foo://u\\p:pw@h", "foo://h"},
        UserInfoCase{"encoded_at_sign", "https://me%40mail:pw@h/", "https://h/"},
        UserInfoCase{"space_in_user", "https://us er:pw@h", "https://h"},
        UserInfoCase{"in_a_sentence", "open https://u:S3CRET@x/ now", "open https://x/ now"},
        // After the first "//", user information may hold anything: up to
        // the text's last at sign goes.
        UserInfoCase{"hash_in_password", "https://user:S3CRET#PW@h/", "https://h/"},
        UserInfoCase{"slash_in_password", "https://user:S3/CRET@h/x", "https://h/x"},
        UserInfoCase{"question_mark_in_user", "ftp://us?er:pw@h", "ftp://h"},
        UserInfoCase{"all_three", "wss://a/b?c#d:e/f?g#h@host:1/p?q#r", "wss://host:1/p?q#r"},
        UserInfoCase{"backslash_slashes", "x/https:\\\\u:S3#CRET@h", "x/https:\\\\h"},
        UserInfoCase{"tab_between_slashes", "x https:/\t/u:S3/CRET@h", "x https:/\t/h"},
        UserInfoCase{"without_scheme", "see //u:S3?CRET@h/", "see //h/"},
        UserInfoCase{"blank_in_password", "https://u:S3 CRET/x@h", "https://h"},
        UserInfoCase{"address_in_password", "https://u:a://b/c@h", "https://h"},
        UserInfoCase{"two_addresses", "https://a:1@b/ then ftp://c:2@d", "https://d"},
        UserInfoCase{"address_in_query", "https://h/?next=https://u:p@e/", "https://e/"},
        UserInfoCase{"path_after_address", "https://medium.test/@writer", "https://writer"},
        UserInfoCase{"query_after_address", "https://h/?mail=a@b#c@d", "https://d"},
        UserInfoCase{"host_like_then_address", "u:p@x/ https://a:b#c@h", "x/ https://h"},
        UserInfoCase{"host_like_before_address", "u:p@x/ //h/y", "x/ //h/y"},
        // Host-like text without a scheme.
        UserInfoCase{"host_like", "u:S3CRETPW@x/", "x/"},
        UserInfoCase{"host_and_port", "user:pw@proxy.corp:3128", "proxy.corp:3128"},
        UserInfoCase{"at_sign_alone", "@", ""},
        // Without a "//", an at sign in a path, query or fragment is not
        // user information.
        UserInfoCase{"path", "medium.test/@writer", "medium.test/@writer"},
        UserInfoCase{"query", "mailto:x?to=a@b#c@d", "mailto:x?to=a@b#c@d"},
        UserInfoCase{"at_before_colon", "x/a@b:c", "x/a@b:c"},
        UserInfoCase{"single_slash", "x/a/b@c", "x/a/b@c"},
        // Text without an at sign stays as it is.
        UserInfoCase{"method", "x.unknown", "x.unknown"},
        UserInfoCase{"no_at_sign", "https://h:8080/a:b//c", "https://h:8080/a:b//c"},
        UserInfoCase{"empty", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WithoutUserInfo, ManyPossibleAuthorities) {
  // Every colon could start an authority, and the one segment runs to the
  // end of the text.
  std::string colons(1 << 20, ':');
  colons += '@';
  EXPECT_EQ(without_user_info(colons), "");
  std::string slashes;
  for (int i = 0; i < (1 << 18); ++i) slashes += "a:/@";
  EXPECT_EQ(without_user_info(slashes).size(), slashes.size() - (1 << 18));
  // Every slash could start a "//" until the character after its tabs.
  std::string lone_slashes;
  for (int i = 0; i < (1 << 18); ++i) lone_slashes += "/\t\tx\\\tx";
  EXPECT_EQ(without_user_info(lone_slashes + "@h"), lone_slashes + "@h");
  EXPECT_EQ(without_user_info("/" + lone_slashes + "@h"), "//\t\th");
}

}  // namespace
}  // namespace tessary
