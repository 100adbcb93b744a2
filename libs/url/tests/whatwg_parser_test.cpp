#include <gtest/gtest.h>

#include <string>

#include "url/host_parser.h"
#include "url/idna.h"
#include "url/ip_address.h"
#include "url/parse_error.h"
#include "url/url.h"

namespace tessary::url {
namespace {

// One input, an optional base, and either the expected serialization or
// the expected error text (prefixed with "!").
struct Case {
  const char* input;
  const char* base;
  const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class ParseTable : public testing::TestWithParam<Case> {};

TEST_P(ParseTable, SerializesOrFails) {
  const Case& c = GetParam();
  std::optional<Url> base;
  if (c.base != nullptr) {
    auto b = Url::parse(c.base);
    ASSERT_TRUE(b.ok()) << c.base;
    base = *b;
  }
  auto url = Url::parse(c.input, base ? &*base : nullptr);
  std::string expected = c.expected;
  if (expected.starts_with('!')) {
    ASSERT_FALSE(url.ok()) << url->href();
    EXPECT_EQ(parse_error_text(url.error()), expected.substr(1));
    return;
  }
  ASSERT_TRUE(url.ok()) << parse_error_text(url.error());
  EXPECT_EQ(url->href(), expected);
  // A serialization parses back to itself.
  auto again = Url::parse(url->href());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(Absolute, ParseTable, testing::Values(
    // Scheme and host case, dot segments, default port.
    Case{"HTTPS://www.Example.COM:443/a/b/../c/./d?x=1#f", nullptr, "https://www.example.com/a/c/d?x=1#f"},
    Case{"https://example.com", nullptr, "https://example.com/"},
    Case{"https://host?x", nullptr, "https://host/?x"},
    // Leading and trailing C0 controls and blanks go; tabs and newlines inside are dropped.
    Case{" \x01http://example.com/ \x1f", nullptr, "http://example.com/"},
    Case{"ht\ttp://ex\nam\rple.com/pa\tth?q\n#f\t", nullptr, "http://example.com/path?q#f"},
    // Credentials.
    Case{"https://user:pa:ss@host.com/", nullptr, "https://user:pa%3Ass@host.com/"},
    Case{"https://a@b@c/", nullptr, "https://a%40b@c/"},
    Case{"http://a:b@c:d@host/", nullptr, "http://a:b%40c%3Ad@host/"},
    Case{"https://@host/", nullptr, "https://host/"},
    Case{"http://user:@host/", nullptr, "http://user@host/"},
    Case{"http://:pass@host/", nullptr, "http://:pass@host/"},
    Case{"http://us er:p<w@host/", nullptr, "http://us%20er:p%3Cw@host/"},
    Case{"https://user@/", nullptr, "!empty host"},
    Case{"sc://te@s:t@/", nullptr, "!empty host"},
    // Backslashes count as slashes in special addresses only.
    Case{"https:\\\\example.com\\a\\b", nullptr, "https://example.com/a/b"},
    Case{"https:/\\example.com/", nullptr, "https://example.com/"},
    Case{"https:example.com", nullptr, "https://example.com/"},
    Case{"https:////example.com///", nullptr, "https://example.com///"},
    Case{"sc:\\../", nullptr, "sc:\\../"},
    Case{"foo://h/a\\b", nullptr, "foo://h/a\\b"},
    // Ports at the limits.
    Case{"http://example.com:65535/", nullptr, "http://example.com:65535/"},
    Case{"http://example.com:65536/", nullptr, "!invalid port number"},
    Case{"http://example.com:0/", nullptr, "http://example.com:0/"},
    Case{"http://example.com:0000000000000000080/", nullptr, "http://example.com/"},
    Case{"http://example.com:/", nullptr, "http://example.com/"},
    Case{"http://example.com:8a/", nullptr, "!invalid port number"},
    Case{"http://example.com:99999999999999999999/", nullptr, "!invalid port number"},
    Case{"ws://h:80/", nullptr, "ws://h/"},
    Case{"wss://h:443/", nullptr, "wss://h/"},
    Case{"ftp://h:21/", nullptr, "ftp://h/"},
    Case{"foo://h:80/", nullptr, "foo://h:80/"},
    Case{"foo://:80/", nullptr, "!empty host"},
    Case{"http://:80/", nullptr, "!empty host"},
    // Empty and missing hosts.
    Case{"http://", nullptr, "!empty host"},
    Case{"https:///", nullptr, "!empty host"},
    Case{"foo://", nullptr, "foo://"},
    Case{"foo:///x", nullptr, "foo:///x"},
    // Percent-encoded and international hosts.
    Case{"https://ex%41mple.com/", nullptr, "https://example.com/"},
    Case{"https://%zz/", nullptr, "!invalid domain character"},
    Case{"https://%00/", nullptr, "!invalid domain character"},
    Case{"https://%C2%AD/", nullptr, "!empty host"},
    Case{"https://%ef%bc%a1.com/", nullptr, "https://a.com/"},
    Case{"https://b\xC3\xBC" "cher.de/", nullptr, "https://xn--bcher-kva.de/"},
    Case{"https://B\xC3\x9C" "CHER.de/", nullptr, "https://xn--bcher-kva.de/"},
    Case{"https://XN--BCHER-KVA.de/", nullptr, "https://xn--bcher-kva.de/"},
    Case{"https://xn--abc/", nullptr, "!invalid international domain name"},
    Case{"https://\xE2\x80\x8D.com/", nullptr, "!invalid international domain name"},
    Case{"https://\xEF\xBF\xBD.com/", nullptr, "!invalid international domain name"},
    Case{"https://exa mple.com/", nullptr, "!invalid domain character"},
    Case{"https://a<b/", nullptr, "!invalid domain character"},
    Case{"https://a%25b/", nullptr, "!invalid domain character"},
    Case{"https://-x-.com/", nullptr, "https://-x-.com/"},
    Case{"https://a..b/", nullptr, "https://a..b/"},
    Case{"foo://a b/", nullptr, "!invalid domain character"},
    Case{"foo://HoSt/P", nullptr, "foo://HoSt/P"},
    Case{"foo://%/", nullptr, "foo://%/"},
    Case{"foo://\xC3\xA9/", nullptr, "foo://%C3%A9/"},
    // IPv4 in every form.
    Case{"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
    Case{"http://0x7F.0.0.1/", nullptr, "http://127.0.0.1/"},
    Case{"http://127.1/", nullptr, "http://127.0.0.1/"},
    Case{"http://2130706433/", nullptr, "http://127.0.0.1/"},
    Case{"http://0177.0.0.1/", nullptr, "http://127.0.0.1/"},
    Case{"http://0x7f000001/", nullptr, "http://127.0.0.1/"},
    Case{"http://192.168.257/", nullptr, "http://192.168.1.1/"},
    Case{"http://4294967295/", nullptr, "http://255.255.255.255/"},
    Case{"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
    Case{"http://0x/", nullptr, "http://0.0.0.0/"},
    Case{"http://00/", nullptr, "http://0.0.0.0/"},
    Case{"http://%30%78%37%66.1/", nullptr, "http://127.0.0.1/"},
    Case{"http://4294967296/", nullptr, "!invalid IPv4 address"},
    Case{"http://1.2.3.4.5/", nullptr, "!invalid IPv4 address"},
    Case{"http://1.2.3.256/", nullptr, "!invalid IPv4 address"},
    Case{"http://256.1.1/", nullptr, "!invalid IPv4 address"},
    Case{"http://09.1/", nullptr, "!invalid IPv4 address"},
    Case{"http://1..2/", nullptr, "!invalid IPv4 address"},
    Case{"http://foo.09/", nullptr, "!invalid IPv4 address"},
    Case{"http://foo.0x/", nullptr, "!invalid IPv4 address"},
    Case{"http://1.2.3.4.example/", nullptr, "http://1.2.3.4.example/"},
    Case{"http://0xg.1/", nullptr, "!invalid IPv4 address"},
    Case{"http://0xg.a/", nullptr, "http://0xg.a/"},
    Case{"foo://1.2/", nullptr, "foo://1.2/"},
    // IPv6, compression, embedded IPv4 tails.
    Case{"http://[::1]:8080/", nullptr, "http://[::1]:8080/"},
    Case{"http://[1:0:0:0:0:0:0:1]/", nullptr, "http://[1::1]/"},
    Case{"http://[0:0:0:0:0:0:0:0]/", nullptr, "http://[::]/"},
    Case{"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
    Case{"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/"},
    Case{"http://[1:2:3:4:5:6:7::]/", nullptr, "http://[1:2:3:4:5:6:7:0]/"},
    Case{"http://[ABCD:EF01::]/", nullptr, "http://[abcd:ef01::]/"},
    Case{"http://[::ffff:192.168.1.1]/", nullptr, "http://[::ffff:c0a8:101]/"},
    Case{"http://[::127.0.0.1]/", nullptr, "http://[::7f00:1]/"},
    Case{"http://[1:2:3:4:5:6:1.2.3.4]/", nullptr, "http://[1:2:3:4:5:6:102:304]/"},
    Case{"foo://[::1]/", nullptr, "foo://[::1]/"},
    Case{"http://[1::2::3]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[::1.2.3.04]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[::1.2.3]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[1:2:3:4:5:6:7:1.2.3.4]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[1:2:3:4:5:6:7:8:9]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[12345::]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[:1]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[1:]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[::1/", nullptr, "!invalid IPv6 address"},
    Case{"http://[]/", nullptr, "!invalid IPv6 address"},
    Case{"http://[::%31]/", nullptr, "!invalid IPv6 address"},
    // Paths: dot segments, encoded dots, percent-encoding.
    Case{"https://h/%2e%2E/x", nullptr, "https://h/x"},
    Case{"https://h/a/%2e%2e", nullptr, "https://h/"},
    Case{"https://h/a/.", nullptr, "https://h/a/"},
    Case{"https://h/a/..", nullptr, "https://h/"},
    Case{"https://h/a/.%2e/b/.?q", nullptr, "https://h/b/?q"},
    Case{"https://h/../../x", nullptr, "https://h/x"},
    Case{"https://h/a b^c{}|`\"<>", nullptr, "https://h/a%20b%5Ec%7B%7D|%60%22%3C%3E"},
    Case{"https://h/\xC3\xA9", nullptr, "https://h/%C3%A9"},
    Case{"https://h/%zz%41", nullptr, "https://h/%zz%41"},
    Case{"foo:/.//x", nullptr, "foo:/.//x"},
    Case{"foo:/..//x", nullptr, "foo:/.//x"},
    Case{"foo:/a/..//b", nullptr, "foo:/.//b"},
    // Queries and fragments.
    Case{"https://h/?a='b\"c d", nullptr, "https://h/?a=%27b%22c%20d"},
    Case{"foo://h/?a='b", nullptr, "foo://h/?a='b"},
    Case{"https://h/?q#a b`c#d", nullptr, "https://h/?q#a%20b%60c#d"},
    Case{"https://h/?\xE2\x82\xAC", nullptr, "https://h/?%E2%82%AC"},
    Case{"https://h/#", nullptr, "https://h/#"},
    Case{"https://h/?", nullptr, "https://h/?"},
    // Opaque paths.
    Case{"about:blank", nullptr, "about:blank"},
    Case{"data:text/plain,hello world", nullptr, "data:text/plain,hello world"},
    Case{"data:text/plain,hello ?q", nullptr, "data:text/plain,hello%20?q"},
    Case{"mailto:User@Example.com", nullptr, "mailto:User@Example.com"},
    Case{"javascript:alert(1)", nullptr, "javascript:alert(1)"},
    Case{"sc:\x7F\xC2\x80/x", nullptr, "sc:%7F%C2%80/x"},
    Case{"blob:https://example.com/uuid", nullptr, "blob:https://example.com/uuid"},
    Case{"pindara:approve", nullptr, "pindara:approve"},
    // File addresses.
    Case{"file:///C:/foo/../../bar", nullptr, "file:///C:/bar"},
    Case{"file:///C|/foo", nullptr, "file:///C:/foo"},
    Case{"file://C:/x", nullptr, "file:///C:/x"},
    Case{"file:c:\\foo\\bar", nullptr, "file:///c:/foo/bar"},
    Case{"file://localhost/etc/passwd", nullptr, "file:///etc/passwd"},
    Case{"file://LOCALHOST/x", nullptr, "file:///x"},
    Case{"file://host/share/x", nullptr, "file://host/share/x"},
    Case{"file:/foo", nullptr, "file:///foo"},
    Case{"file:foo", nullptr, "file:///foo"},
    Case{"file:", nullptr, "file:///"},
    Case{"file://[::1]/x", nullptr, "file://[::1]/x"},
    Case{"file://ho st/x", nullptr, "!invalid domain character"},
    // No scheme.
    Case{"relative", nullptr, "!relative URL without a base"},
    Case{"/abs", nullptr, "!relative URL without a base"},
    Case{"", nullptr, "!relative URL without a base"},
    Case{"1http://x/", nullptr, "!relative URL without a base"},
    Case{"\xC2\xA0https://x/", nullptr, "!relative URL without a base"}));

// Addresses whose hosts, paths and queries run past sixteen bytes, with what
// needs work (capitals, "xn--", dot segments, escapes, a number as the last
// label, brackets) before, on and after a block's edge.
INSTANTIATE_TEST_SUITE_P(Blocks, ParseTable, testing::Values(
    Case{"https://WWW.LONG-HOST-NAME.EXAMPLE.COM/Path/To/File.html", nullptr,
         "https://www.long-host-name.example.com/Path/To/File.html"},
    Case{"https://XN--NXASMQ6B.com/", nullptr, "https://xn--nxasmq6b.com/"},
    Case{"https://user@name:pw@sixteen-bytes-ok.example:8080/x", nullptr,
         "https://user%40name:pw@sixteen-bytes-ok.example:8080/x"},
    Case{"https://u[x]@host.example:81/", nullptr, "https://u%5Bx%5D@host.example:81/"},
    Case{"https://[0:0:0:0:0:ffff:c000:0201]:8443/x", nullptr, "https://[::ffff:c000:201]:8443/x"},
    Case{"wss://host.example:443/socket", nullptr, "wss://host.example/socket"},
    Case{"https://1.2.3.0x10/", nullptr, "https://1.2.3.16/"},
    Case{"https://a-b.example.1/", nullptr, "!invalid IPv4 address"},
    Case{"https://www.example.0x10/", nullptr, "!invalid IPv4 address"},
    Case{"https://0123456789abcdef0123456789.example/a/b/c/d/e/f/g/h/./i/../j", nullptr,
         "https://0123456789abcdef0123456789.example/a/b/c/d/e/f/g/h/j"},
    Case{"https://host.example/0123456789abcde/.hidden/file", nullptr,
         "https://host.example/0123456789abcde/.hidden/file"},
    Case{"https://host.example/0123456789abcdef/%2e%2E/x", nullptr, "https://host.example/x"},
    Case{"https://host.example/a\\b\\c", nullptr, "https://host.example/a/b/c"},
    Case{"foo://host.example/a\\b/./c", nullptr, "foo://host.example/a\\b/c"},
    Case{"https://host.example/caf\xC3\xA9/\x7F/{x}", nullptr, "https://host.example/caf%C3%A9/%7F/%7Bx%7D"},
    Case{"https://long.host.example.com/path?q=<script>'\"&x=`y`#frag ment", nullptr,
         "https://long.host.example.com/path?q=%3Cscript%3E%27%22&x=`y`#frag%20ment"}));

INSTANTIATE_TEST_SUITE_P(Relative, ParseTable, testing::Values(
    Case{"g:h", "http://a/b/c/d;p?q", "g:h"},
    Case{"g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
    Case{"./g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
    Case{"g/", "http://a/b/c/d;p?q", "http://a/b/c/g/"},
    Case{"/g", "http://a/b/c/d;p?q", "http://a/g"},
    Case{"//g", "http://a/b/c/d;p?q", "http://g/"},
    Case{"?y", "http://a/b/c/d;p?q", "http://a/b/c/d;p?y"},
    Case{"#s", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q#s"},
    Case{"", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q"},
    Case{".", "http://a/b/c/d;p?q", "http://a/b/c/"},
    Case{"..", "http://a/b/c/d;p?q", "http://a/b/"},
    Case{"../..", "http://a/b/c/d;p?q", "http://a/"},
    Case{"../../../../g", "http://a/b/c/d;p?q", "http://a/g"},
    Case{"g;x=1/../y", "http://a/b/c/d;p?q", "http://a/b/c/y"},
    Case{"http:g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
    Case{"http:/g", "http://a/b/c/d;p?q", "http://a/g"},
    Case{"https:g", "http://a/b/c/d;p?q", "https://g/"},
    Case{"\\g", "http://a/b/c/d;p?q", "http://a/g"},
    Case{"\\\\g", "http://a/b/c/d;p?q", "http://g/"},
    Case{"/\\g", "http://a/b/c/d;p?q", "http://g/"},
    Case{"x", "http://u:p@h:81/a", "http://u:p@h:81/x"},
    Case{"..", "file:///C:/a/b", "file:///C:/"},
    Case{"../..", "file:///C:/a/b", "file:///C:/"},
    Case{"/x", "file:///C:/a/b", "file:///C:/x"},
    Case{"C|/x", "file:///C:/a/b", "file:///C:/x"},
    Case{"file:x", "file:///C:/a/b", "file:///C:/a/x"},
    Case{"?q", "file:///C:/a/b", "file:///C:/a/b?q"},
    Case{"", "file:///C:/a/b?q", "file:///C:/a/b?q"},
    Case{"#f", "file:///C:/a/b?q", "file:///C:/a/b?q#f"},
    Case{"?y#f", "file:///C:/a/b?q", "file:///C:/a/b?y#f"},
    Case{"//host/x", "file:///C:/a/b", "file://host/x"},
    Case{"x", "file://host/dir/file", "file://host/dir/x"},
    Case{"#frag", "about:blank", "about:blank#frag"},
    Case{"x", "about:blank", "!relative URL without a base"},
    Case{"#f", "sc:opaque?q", "sc:opaque?q#f"},
    Case{"../../..", "foo://h/a/b", "foo://h/"},
    Case{"\\x", "foo://h/a/b", "foo://h/a/\\x"},
    Case{"//h2", "foo://h/a/b", "foo://h2"},
    Case{"..", "foo:/a/b", "foo:/"},
    Case{"../..//x", "foo:/a/b", "foo:/.//x"},
    Case{"?x", "foo:/.//a", "foo:/.//a?x"}));

TEST(UrlComponents, AccessorsReadTheSerialization) {
  auto url = Url::parse("HTTPS://us%20r:p%40ss@Example.com:8443/p/a?q=1#frag");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_TRUE(url->is_special());
  EXPECT_EQ(url->username(), "us%20r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host_type(), HostType::Domain);
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/p/a");
  EXPECT_EQ(url->query(), "q=1");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_EQ(url->origin(), "https://example.com:8443");

  auto opaque = Url::parse("mailto:x@y?subject=hi");
  ASSERT_TRUE(opaque.ok());
  EXPECT_FALSE(opaque->has_host());
  EXPECT_TRUE(opaque->has_opaque_path());
  EXPECT_EQ(opaque->path(), "x@y");
  EXPECT_EQ(opaque->query(), "subject=hi");
  EXPECT_EQ(opaque->fragment(), std::nullopt);
  EXPECT_EQ(opaque->origin(), "null");

  auto dotted = Url::parse("foo:/.//x");
  ASSERT_TRUE(dotted.ok());
  EXPECT_EQ(dotted->path(), "//x");  // the "/." belongs to the serialization only

  auto file = Url::parse("file:///tmp/x");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->host_type(), HostType::Empty);
  EXPECT_TRUE(file->has_host());
  EXPECT_EQ(file->host(), "");
}

TEST(UrlOrigin, TupleOpaqueAndBlob) {
  EXPECT_EQ(Url::parse("http://h:80/x")->origin(), "http://h");
  EXPECT_EQ(Url::parse("ws://[::1]:81/")->origin(), "ws://[::1]:81");
  EXPECT_EQ(Url::parse("blob:https://a.example:444/uuid")->origin(), "https://a.example:444");
  EXPECT_EQ(Url::parse("blob:data:text/plain,x")->origin(), "null");
  EXPECT_EQ(Url::parse("file:///x")->origin(), "null");
  EXPECT_EQ(Url::parse("foo://h/")->origin(), "null");
}

TEST(UrlSetters, QueryAndFragmentAreReplacedAndEncoded) {
  auto url = Url::parse("https://h/p?old=1#frag");
  ASSERT_TRUE(url.ok());
  url->set_query("a=b c'd");
  EXPECT_EQ(url->href(), "https://h/p?a=b%20c%27d#frag");
  EXPECT_EQ(url->query(), "a=b%20c%27d");
  EXPECT_EQ(url->fragment(), "frag");
  url->set_query(std::nullopt);
  EXPECT_EQ(url->href(), "https://h/p#frag");
  EXPECT_EQ(url->query(), std::nullopt);
  EXPECT_EQ(url->fragment(), "frag");
  url->set_query("");
  EXPECT_EQ(url->href(), "https://h/p?#frag");
  url->set_fragment("a b");
  EXPECT_EQ(url->href(), "https://h/p?#a%20b");
  url->set_fragment(std::nullopt);
  url->set_query("x\ty");
  EXPECT_EQ(url->href(), "https://h/p?xy");
  EXPECT_EQ(url->path(), "/p");
}

TEST(HostParser, TypesAndSerializations) {
  EXPECT_EQ(parse_host("EXAMPLE.com", HostForm::Domain)->text, "example.com");
  EXPECT_EQ(parse_host("EXAMPLE.com", HostForm::Domain)->type, HostType::Domain);
  EXPECT_EQ(parse_host("0x7f.1", HostForm::Domain)->type, HostType::Ipv4);
  EXPECT_EQ(parse_host("[::1]", HostForm::Opaque)->text, "[::1]");
  EXPECT_EQ(parse_host("Opaque", HostForm::Opaque)->type, HostType::Opaque);
  EXPECT_EQ(parse_host("", HostForm::Opaque)->type, HostType::Empty);
  EXPECT_EQ(parse_host("", HostForm::Domain).error(), ParseError::EmptyHost);
  EXPECT_EQ(parse_host("a^b", HostForm::Opaque).error(), ParseError::InvalidDomainCharacter);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Names of thousands of labels are converted a run of labels at a time; the
// answer must be the one a single conversion of the whole name gives.
TEST(HostParser, LongInternationalNamesConvertAsAWhole) {
  const std::string house = "\xD0\xB4\xD0\xBE\xD0\xBC";  // Cyrillic, no look-alikes
  const std::string house_ascii = *domain_to_ascii(house);
  EXPECT_EQ(*domain_to_ascii(repeated(house + ".", 2000) + "com"),
            repeated(house_ascii + ".", 2000) + "com");
  // Empty labels and the ideographic full stop at any place between runs.
  EXPECT_EQ(*domain_to_ascii(repeated(house + "..", 700) + house + "\xE3\x80\x82" "com."),
            repeated(house_ascii + "..", 700) + house_ascii + ".com.");

  // Once any label is right-to-left, every label must meet the bidi rule,
  // however far apart the two stand ("1a" begins with a digit).
  const std::string alef = "\xD7\x90";
  const std::string filler = repeated("a.", 1000);
  struct Row {
    std::string name;
    bool valid;
  } rows[] = {
      {alef + ".1a.com", false},
      {alef + "." + filler + "1a.com", false},
      {"1a." + filler + alef + ".com", false},
      {"1a." + filler + "xn--4db.com", false},
      {house + "." + filler + "1a.com", true},
      {alef + "." + filler + "a1.com", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(domain_to_ascii(row.name).ok(), row.valid) << row.name.substr(0, 12);
  }
}

TEST(HostParser, Ipv4AndIpv6Helpers) {
  EXPECT_EQ(parse_ipv4("0x7f.1"), 0x7F000001u);
  EXPECT_EQ(parse_ipv4("1.2.3.4.5"), std::nullopt);
  EXPECT_EQ(serialize_ipv4(0xC0A80101u), "192.168.1.1");
  auto v6 = parse_ipv6("2001:db8::ff00:42:8329");
  ASSERT_TRUE(v6.has_value());
  EXPECT_EQ(serialize_ipv6(*v6), "2001:db8::ff00:42:8329");
  EXPECT_EQ(parse_ipv6("::1::"), std::nullopt);
}

TEST(HostParser, Ipv6TextOfMappedAddresses) {
  struct Row {
    const char* input;
    const char* as_hex;
    const char* as_dotted;
  };
  const Row rows[] = {
      {"::ffff:192.0.2.1", "::ffff:c000:201", "::ffff:192.0.2.1"},
      {"::ffff:0:0", "::ffff:0:0", "::ffff:0.0.0.0"},
      // Only ::ffff:0:0/96 is mapped; other embedded IPv4 texts stay hex.
      {"::1.2.3.4", "::102:304", "::102:304"},
      {"1::ffff:1.2.3.4", "1::ffff:102:304", "1::ffff:102:304"},
      {"0:0:0:0:1:ffff:1.2.3.4", "::1:ffff:102:304", "::1:ffff:102:304"},
  };
  for (const Row& row : rows) {
    auto address = parse_ipv6(row.input);
    ASSERT_TRUE(address.has_value()) << row.input;
    EXPECT_EQ(serialize_ipv6(*address), row.as_hex) << row.input;
    EXPECT_EQ(serialize_ipv6(*address, MappedIpv4::AsDotted), row.as_dotted) << row.input;
    EXPECT_EQ(parse_strict_ipv6(row.input), address) << row.input;
  }
}

TEST(DomainConversion, ToAsciiAndToUnicode) {
  EXPECT_EQ(*domain_to_ascii("B\xC3\xBC" "cher.DE"), "xn--bcher-kva.de");
  EXPECT_EQ(domain_to_ascii("xn--abc").error(), ParseError::IdnaError);
  IdnaOutput ok = domain_to_unicode("xn--bcher-kva.de");
  EXPECT_EQ(ok.text, "b\xC3\xBC" "cher.de");
  EXPECT_FALSE(ok.had_errors);
  EXPECT_TRUE(domain_to_unicode("xn--abc.de").had_errors);
  // Hyphen and length rules are off: these are no errors.
  EXPECT_FALSE(domain_to_unicode("-a-.b").had_errors);
  EXPECT_FALSE(domain_to_unicode("a..b").had_errors);
}

TEST(ParseInput, IllFormedUtf8CountsAsReplacementCharacter) {
  auto url = Url::parse("https://h/\xFF\xC3?\xE2\x82#\xF0");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href(), "https://h/%EF%BF%BD%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
}

TEST(ParseInput, EmbeddedNulIsData) {
  using namespace std::string_literals;
  auto url = Url::parse("https://h/a\0b?c\0#\0x"s);
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->href(), "https://h/a%00b?c%00#%00x");
  EXPECT_FALSE(Url::parse("https://a\0b/"s).ok());
}

TEST(ParseInput, LongInputsParse) {
  std::string path(1 << 20, 'a');
  auto url = Url::parse("https://h/" + path);
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->path().size(), path.size() + 1);
  std::string dots;
  for (int i = 0; i < 10000; ++i) dots += "../";
  EXPECT_EQ(Url::parse("https://h/a/b/" + dots + "c")->href(), "https://h/c");
}

}  // namespace
}  // namespace tessary::url
