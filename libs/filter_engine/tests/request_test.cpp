#include "filter_engine/request.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/text.h"
#include "filter_engine/seahash.h"
#include "filter_engine/tokenizer.h"
#include "filter_engine/network_matchers.h"
#include "filter_engine/url_parser.h"
#include "url/url.h"

namespace tessary::filter_engine {
namespace {

struct UrlCase {
  const char* input;
  const char* serialization;  // nullptr: no result
  const char* host;
  const char* domain;
};

void expect_parsed(std::span<const UrlCase> cases) {
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.input);
    std::optional<ParsedUrl> parsed = parse_url(c.input);
    if (c.serialization == nullptr) {
      EXPECT_FALSE(parsed.has_value());
      continue;
    }
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->serialization, c.serialization);
    EXPECT_EQ(parsed->host(), c.host);
    EXPECT_EQ(parsed->domain(), c.domain);
    // A parse through the host alone writes the same, cut after the host.
    ParsedUrl through_host;
    RecentDomains domains;
    ASSERT_TRUE(parse_url(c.input, through_host, domains, ParseReach::ThroughHost));
    EXPECT_EQ(through_host.serialization, std::string_view(c.serialization).substr(0, parsed->host_end));
    EXPECT_EQ(through_host.host(), c.host);
    EXPECT_EQ(through_host.domain(), c.domain);
  }
}

TEST(ParseUrl, SerializationHostAndDomain) {
  const UrlCase cases[] = {
      {"https://Ads.Example.COM/Path?Q=1#F", "https://Ads.Example.COM/Path?Q=1#F", "Ads.Example.COM",
       "Example.COM"},
      {"  \t https://a.example.com\x01 ", "https://a.example.com/", "a.example.com", "example.com"},
      {"HTTP:\\\\//x.example.org", "http://x.example.org/", "x.example.org", "example.org"},
      {"https://h.example.com:99999/./a/../b/\xc3\xa9", "https://h.example.com:99999/./a/../b/\xc3\xa9",
       "h.example.com", "example.com"},
      {"https://user:@h.example.com/", "https://user@h.example.com/", "h.example.com", "example.com"},
      {"https://@h.example.com/", "https://h.example.com/", "h.example.com", "example.com"},
      {"https://u s:p:w@a@h.example.com/", "https://u%20s:p%3Aw%40a@h.example.com/", "h.example.com",
       "example.com"},
      // Bytes that are not UTF-8 read as U+FFFD, as the URL parser reads them.
      {"https://u\xffs:p\xe2\x82@h.example.com/", "https://u%EF%BF%BDs:p%EF%BF%BD@h.example.com/",
       "h.example.com", "example.com"},
      {"https://a.b.example.co.uk/x", "https://a.b.example.co.uk/x", "a.b.example.co.uk",
       "example.co.uk"},
      {"https://www.example.com./", "https://www.example.com/", "www.example.com", "example.com"},
      {"https://co.uk/", "https://co.uk/", "co.uk", "co.uk"},
      {"https://192.168.1.20/x", "https://192.168.1.20/x", "192.168.1.20", "192.168.1.20"},
      {"https://[::1]:8080/", "https://[::1]:8080/", "[::1]", "[::1]"},
      {"https://b\xc3\xbc" "cher.example/", "https://xn--bcher-kva.example/", "xn--bcher-kva.example",
       "xn--bcher-kva.example"},
      {"https://h.exa\tmple.com/a\tb", "https://h.example.com/ab", "h.example.com", "example.com"},
      {"wss://socket.example.net", "wss://socket.example.net/", "socket.example.net", "example.net"},
      {"ftp://files.example.net/f", "ftp://files.example.net/f", "files.example.net", "example.net"},
      {"Data:Text/Plain,ABC", "data:text/plain,abc", "", ""},
      {"foo://Host.example.com/P", "foo://Host.example.com/P", "Host.example.com", "example.com"},
      {"https:///", "https://", "", ""},
      {"file:///etc/passwd", nullptr, nullptr, nullptr},
      {"example.com/path", nullptr, nullptr, nullptr},
      {"1http://x.com", nullptr, nullptr, nullptr},
      {"ht_tp://x.com", nullptr, nullptr, nullptr},
      {"", nullptr, nullptr, nullptr},
      {"https://a\xe2\x80\x8d" "b.example/", nullptr, nullptr, nullptr},
  };
  expect_parsed(cases);
}

// A host of a special scheme is read with its percent escapes decoded, as
// the URL Standard's host parser reads it, and refused where that parser
// refuses the decoded host.
TEST(ParseUrl, EscapedHostsAreDecoded) {
  const UrlCase cases[] = {
      {"https://doubleclick%2Enet/x.js", "https://doubleclick.net/x.js", "doubleclick.net",
       "doubleclick.net"},
      {"https://%64oubleclick.net/x.js", "https://doubleclick.net/x.js", "doubleclick.net",
       "doubleclick.net"},
      {"https://ADS.%44OUBLECLICK%2ENET/x.js", "https://ads.doubleclick.net/x.js", "ads.doubleclick.net",
       "doubleclick.net"},
      {"https://www.criteo%2ecom/", "https://www.criteo.com/", "www.criteo.com", "criteo.com"},
      {"https://b%C3%BCcher.example/", "https://xn--bcher-kva.example/", "xn--bcher-kva.example",
       "xn--bcher-kva.example"},
      {"https://doubleclick%2\tEnet/", "https://doubleclick.net/", "doubleclick.net", "doubleclick.net"},
      // Only the host is decoded; user information, port and path stay as given.
      {"https://u%41@h%2Eexample.com:8080/p%41", "https://u%41@h.example.com:8080/p%41", "h.example.com",
       "example.com"},
      {"http://%31%32%37.0.0.1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      // An address decoded is written as every address is.
      {"http://0x7f%2E1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      // Hosts of other schemes are opaque, and brackets hold no domain.
      {"foo://ex%41mple.com/", "foo://ex%41mple.com/", "ex%41mple.com", "ex%41mple.com"},
      {"https://[::1%25eth0]/", nullptr, nullptr, nullptr},
      // Refused once decoded: forbidden code points ("%25" included), bytes
      // that are not UTF-8, characters IDNA rejects or maps to nothing, and
      // a last label that is a number without an IPv4 address.
      {"https://doubleclick%2Fnet/", nullptr, nullptr, nullptr},
      {"https://doubleclick%3Anet/", nullptr, nullptr, nullptr},
      {"https://doubleclick%20.net/", nullptr, nullptr, nullptr},
      {"https://double%2565click.net/", nullptr, nullptr, nullptr},
      {"https://double%zzclick.net/", nullptr, nullptr, nullptr},
      {"https://a%00b.example/", nullptr, nullptr, nullptr},
      {"https://%FF.example/", nullptr, nullptr, nullptr},
      {"https://a%E2%80%8Db.example/", nullptr, nullptr, nullptr},
      {"https://%C2%AD/", nullptr, nullptr, nullptr},
      {"https://example%2E123/", nullptr, nullptr, nullptr},
      {"https://1.2.3.4%2E5/", nullptr, nullptr, nullptr},
  };
  expect_parsed(cases);
}

// Tabs and line breaks count as not there wherever they stand, as the URL
// Standard reads an address: none can hide a scheme, the slashes after it
// or the host.
TEST(ParseUrl, TabsAndNewlinesAnywhereAreDropped) {
  const UrlCase cases[] = {
      {"http:/\t/evil.com/x.js", "http://evil.com/x.js", "evil.com", "evil.com"},
      {"http:\n//evil.com/x.js", "http://evil.com/x.js", "evil.com", "evil.com"},
      {"https://\r/evil.com/x.js", "https://evil.com/x.js", "evil.com", "evil.com"},
      {"ht\ttp://evil.com/x.js", "http://evil.com/x.js", "evil.com", "evil.com"},
      {"https://ev\r\nil.com/x.js", "https://evil.com/x.js", "evil.com", "evil.com"},
      {"https://u\ts:p\nw@evil.com:8\t0/a\tb?q\n=1#f\r", "https://us:pw@evil.com:80/ab?q=1#f", "evil.com",
       "evil.com"},
      {"foo:/\t/Host.example.com/P", "foo://Host.example.com/P", "Host.example.com", "example.com"},
      {"Data:\tText/Plain,\nABC", "data:text/plain,abc", "", ""},
      // Bytes that are not UTF-8 are read as such first: a dropped newline
      // joins no two of them into a character.
      {"https://u\xd8\t\x9a@h.example.com/a\xd8\n\x9a",
       "https://u%EF%BF%BD%EF%BF%BD@h.example.com/a%EF%BF%BD%EF%BF%BD", "h.example.com", "example.com"},
      {"\t\n\r", nullptr, nullptr, nullptr},
  };
  expect_parsed(cases);
}

// A host that is an IP address is written in its one text, whatever its
// spelling, an IPv4-mapped address as the IPv4 address it stands for; one
// that should be an address and is none is no host. Hosts of schemes other
// than the special ones are opaque: no number is read in them, while
// brackets still hold an IPv6 address.
TEST(ParseUrl, IpAddressHostsInTheirOneText) {
  const UrlCase cases[] = {
      {"http://127.1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      {"http://2130706433/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      {"http://0x7f.0.0.1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      {"http://0177.0.0.1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      {"http://0X7F.0.0.1./x", "http://127.0.0.1/x", "127.0.0.1", "127.0.0.1"},
      {"https://user@127.1:8080/p", "https://user@127.0.0.1:8080/p", "127.0.0.1", "127.0.0.1"},
      {"wss://0x7f000001/s", "wss://127.0.0.1/s", "127.0.0.1", "127.0.0.1"},
      {"http://\xef\xbc\x91\xef\xbc\x92\xef\xbc\x97.1/", "http://127.0.0.1/", "127.0.0.1", "127.0.0.1"},
      {"http://[0:0::1]/", "http://[::1]/", "[::1]", "[::1]"},
      {"http://[::0.0.0.1]/", "http://[::1]/", "[::1]", "[::1]"},
      {"http://[::FFFF:127.0.0.1]:81/", "http://127.0.0.1:81/", "127.0.0.1", "127.0.0.1"},
      {"http://[::ffff:8d62:52e8]/x", "http://141.98.82.232/x", "141.98.82.232", "141.98.82.232"},
      {"https://u:p@[0:0:0:0:0:ffff:141.98.82.232]:8443\\a/../b?q#f",
       "https://u:p@141.98.82.232:8443/b?q#f", "141.98.82.232", "141.98.82.232"},
      {"wss://[::FFFF:8D62:52E8]:443", "wss://141.98.82.232/", "141.98.82.232", "141.98.82.232"},
      {"foo://[::ffff:141.98.82.232]/x", "foo://141.98.82.232/x", "141.98.82.232", "141.98.82.232"},
      // Other addresses that hold an IPv4 address are addresses of their own.
      {"http://[::ffff:0:141.98.82.232]/", "http://[::ffff:0:8d62:52e8]/", "[::ffff:0:8d62:52e8]",
       "[::ffff:0:8d62:52e8]"},
      {"http://[64:ff9b::141.98.82.232]/", "http://[64:ff9b::8d62:52e8]/", "[64:ff9b::8d62:52e8]",
       "[64:ff9b::8d62:52e8]"},
      {"http://[::141.98.82.232]/", "http://[::8d62:52e8]/", "[::8d62:52e8]", "[::8d62:52e8]"},
      {"foo://[0:0::1]/", "foo://[::1]/", "[::1]", "[::1]"},
      {"foo://127.1/", "foo://127.1/", "127.1", "127.1"},
      // A last label that is no number leaves a name a name.
      {"http://1.2.3.4a/", "http://1.2.3.4a/", "1.2.3.4a", "3.4a"},
      {"http://0x7g.example/", "http://0x7g.example/", "0x7g.example", "0x7g.example"},
      // Should be an address, and is none.
      {"http://1.2.3.4.5/", nullptr, nullptr, nullptr},
      {"http://256.0.0.1/", nullptr, nullptr, nullptr},
      {"http://example.0/", nullptr, nullptr, nullptr},
      {"http://4294967296/", nullptr, nullptr, nullptr},
      {"http://[::1/", nullptr, nullptr, nullptr},
      {"http://[::1]x/", nullptr, nullptr, nullptr},
      {"http://[evil.com]/", nullptr, nullptr, nullptr},
      {"http://[]/", nullptr, nullptr, nullptr},
      {"foo://[x]/", nullptr, nullptr, nullptr},
  };
  expect_parsed(cases);
}

// What follows the host of a special address is read as the URL Standard
// writes it: a default or empty port dropped, backslashes as slashes, "."
// and ".." segments (also written "%2e") resolved, an empty path as "/",
// and the bytes of its percent-encode sets encoded. An address the
// Standard refuses, and every address of another scheme, keeps it as given.
TEST(ParseUrl, WhatFollowsTheHostAsTheUrlStandardWritesIt) {
  const char* google = "https://www.google.com/pagead/x.js";
  const UrlCase cases[] = {
      {"https://www.google.com:443/pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com:/pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com/x/../pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com/./pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com/x/%2e%2e/pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com/%2E/x/.%2E/pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com\\pagead\\x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com:0443\\.\\pagead/x.js", google, "www.google.com", "google.com"},
      {"https://www.google.com/pagead/../x.js", "https://www.google.com/x.js", "www.google.com",
       "google.com"},
      {"https://www.google.com/pagead/x.js/..", "https://www.google.com/pagead/", "www.google.com",
       "google.com"},
      // Each special scheme's own default port; another port stays.
      {"http://h.example.com:80/a", "http://h.example.com/a", "h.example.com", "example.com"},
      {"ws://h.example.com:80/s", "ws://h.example.com/s", "h.example.com", "example.com"},
      {"wss://h.example.com:443/s", "wss://h.example.com/s", "h.example.com", "example.com"},
      {"ftp://h.example.com:21/f", "ftp://h.example.com/f", "h.example.com", "example.com"},
      {"https://h.example.com:80/a", "https://h.example.com:80/a", "h.example.com", "example.com"},
      {"http://h.example.com:008080/a", "http://h.example.com:8080/a", "h.example.com", "example.com"},
      // An empty path is "/"; user information and the host's letters stay.
      {"https://h.example.com", "https://h.example.com/", "h.example.com", "example.com"},
      {"https://h.example.com:8080?q#f", "https://h.example.com:8080/?q#f", "h.example.com",
       "example.com"},
      {"https://u:p@H.Example.com:443/A/./B", "https://u:p@H.Example.com/A/B", "H.Example.com",
       "Example.com"},
      // Percent-encoding: each part by its own set.
      {"https://h.example.com/a b/\"<>^`{}|'\xc3\xa9?a b'\"<>`{}^\\#a b`'\"<>{}#?",
       "https://h.example.com/a%20b/%22%3C%3E%5E%60%7B%7D|'%C3%A9?a%20b%27%22%3C%3E`{}^\\"
       "#a%20b%60'%22%3C%3E{}#?",
       "h.example.com", "example.com"},
      // Close to a dot segment and none, or dots past the path: kept.
      {"https://h.example.com/.well-known/..x/%2ex/.../%2f?u=/../x#/./y",
       "https://h.example.com/.well-known/..x/%2ex/.../%2f?u=/../x#/./y", "h.example.com", "example.com"},
      // Refused by the Standard (an invalid port, a host it does not take):
      // as given.
      {"https://www.google.com:99999/x/../pagead/x.js", "https://www.google.com:99999/x/../pagead/x.js",
       "www.google.com", "google.com"},
      {"https://www.google.com:44a/x/../pagead/x.js", "https://www.google.com:44a/x/../pagead/x.js",
       "www.google.com", "google.com"},
      {"https://a<b.example.com/x/../y", "https://a<b.example.com/x/../y", "a<b.example.com",
       "a<b.example.com"},
      // Not special by the Standard: as given.
      {"gopher://h.example.com:70/x/../pagead\\x.js", "gopher://h.example.com:70/x/../pagead\\x.js",
       "h.example.com", "example.com"},
      {"foo://h.example.com:1/x/../y", "foo://h.example.com:1/x/../y", "h.example.com", "example.com"},
  };
  expect_parsed(cases);
}

// The same as a property: for every address built from the pieces below
// that the URL parser takes, the request parser's serialization is the URL
// parser's; every other one is kept as given (its host is in small letters
// already, and it has no user information).
TEST(ParseUrl, SpecialAddressesAreWrittenAsTheUrlParserWritesThem) {
  const char* const schemes[] = {"http", "https", "ws", "wss", "ftp"};
  const char* const ports[] = {"",     ":",      ":0",   ":21",  ":80", ":443",
                               ":0080", ":65535", ":65536", ":8x", ":-1"};
  const char* const paths[] = {"",          "/",        "/a/b",         "/./a",         "/a/..",
                               "/%2E%2e/a", "\\a\\b",   "/a b/\x01x",   "/\xc3\xa9\xff", "/.a/..b/%2ea/...",
                               "/a^{}`|'",  "/a/.%2E/", "/a/%2e.\\b", "//a//"};
  const char* const rests[] = {"", "?", "?q=/../x", "?a b'\"`{}", "#f/./g`'", "?q#f#g", "#"};
  std::size_t taken = 0;
  for (const char* scheme : schemes) {
    for (const char* port : ports) {
      for (const char* path : paths) {
        for (const char* rest : rests) {
          const std::string input = std::string(scheme) + "://h.example.com" + port + path + rest;
          SCOPED_TRACE(input);
          const std::optional<ParsedUrl> parsed = parse_url(input);
          ASSERT_TRUE(parsed.has_value());
          auto written = url::Url::parse(input);
          taken += written.ok();
          EXPECT_EQ(parsed->serialization, written.ok() ? written->href() : std::string_view(input));
        }
      }
    }
  }
  EXPECT_GT(taken, 2000u);
}

std::vector<std::uint64_t> tokens_of(std::string_view text, TokenEdges edges) {
  TokenBuffer buffer;
  tokenize(text, edges, buffer);
  return {buffer.begin(), buffer.end()};
}

std::vector<std::uint64_t> as_vector(std::span<const std::uint64_t> values) {
  return {values.begin(), values.end()};
}

std::vector<std::uint64_t> hashes(std::initializer_list<std::string_view> texts) {
  std::vector<std::uint64_t> out;
  for (std::string_view t : texts) out.push_back(seahash(t));
  return out;
}

TEST(Tokenize, PiecesAndSkips) {
  struct Case {
    const char* text;
    TokenEdges edges;
    std::vector<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"https://ads.example.com/a/track.js", {},
       hashes({"https", "ads", "example", "com", "track", "js"})},
      {"/ad*banner/x", {}, hashes({})},
      {"ab*cd ef", {}, hashes({"ef"})},
      {"ab cd", {.skip_first = true}, hashes({"cd"})},
      {"/ab cd", {.skip_first = true}, hashes({"ab", "cd"})},
      {"ab cd", {.skip_last = true}, hashes({"ab"})},
      {"a-b-c", {}, hashes({})},
      {"%2fqq 50%", {}, hashes({"%2fqq", "50%"})},
      {"caf\xc3\xa9-\xd9\xa3\xd9\xa4", {}, hashes({"caf\xc3\xa9", "\xd9\xa3\xd9\xa4"})},
      {"*ab", {}, hashes({})},
      {"ab", {.skip_first = true}, hashes({"ab"})},
      {"x\xc2\xa0" "ab\xff" "cd*ef g\xc3\xa9", {}, hashes({"ab", "g\xc3\xa9"})},
      {"\xc3\xa9t\xc3\xa9*", {}, hashes({})},
      {"", {}, hashes({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens_of(c.text, c.edges), c.expected);
  }
}

// Runs of token characters are found several bytes at a time: each byte
// value, at each place of a run longer than one block, must end the run
// exactly when a byte-by-byte reading says it does.
TEST(Tokenize, EveryByteAtEveryPlaceOfALongRun) {
  auto reference = [](std::string_view text) {
    std::vector<std::uint64_t> out;
    std::size_t pos = 0, start = 0;
    char32_t before = 0, separator = 0;
    bool in_run = false;
    while (pos <= text.size()) {
      const std::size_t at = pos;
      const char32_t c = pos < text.size() ? decode_utf8(text, pos) : (++pos, U'\0');
      const bool token = at < text.size() && is_token_char(c);
      if (token && !in_run) {
        in_run = true;
        start = at;
        before = separator;
      } else if (!token && in_run) {
        in_run = false;
        const bool at_end = at == text.size();
        if (at - start > 1 && before != '*' && (at_end || c != '*'))
          out.push_back(seahash(text.substr(start, at - start)));
      }
      if (!token) separator = c;
    }
    return out;
  };
  for (int value = 0; value < 256; ++value) {
    for (std::size_t at = 0; at < 40; ++at) {
      std::string text = "Ab0%zZ9yq" "AZaz09%%" "mnopqrst" "UVWXYZ12" "34567890";
      text[at] = static_cast<char>(value);
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);
      ASSERT_EQ(tokens_of(text, {}), reference(text));
    }
  }
}

TEST(Tokenize, StopsAt255Tokens) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "t" + std::to_string(i) + "/";
  TokenBuffer buffer;
  tokenize(text, {}, buffer);
  ASSERT_EQ(buffer.size(), 255u);
  EXPECT_EQ(buffer[254], seahash("t254"));
}

TEST(RequestCodes, MethodsAndErrors) {
  EXPECT_EQ(request_method_code("GeT"), RequestMethod::Get);
  EXPECT_EQ(request_method_code("POST"), RequestMethod::Post);
  EXPECT_EQ(request_method_code("propfind"), RequestMethod::Other);
  EXPECT_EQ(request_method_code(""), RequestMethod::Empty);
  EXPECT_EQ(request_error_text(RequestError::HostnameParse), "hostname parsing failed");
  EXPECT_EQ(request_error_text(RequestError::SourceHostnameParse), "source hostname parsing failed");
  EXPECT_EQ(request_error_text(RequestError::InvalidUnicode), "invalid Unicode provided");
}

TEST(Request, FieldsOfAThirdPartyRequest) {
  auto made = Request::create("https://Ads.Tracker.NET/Pixel.gif?x=1", "https://www.news.example.org/a",
                              RequestType::Image, RequestMethod::Get);
  ASSERT_TRUE(made.ok());
  const Request& r = *made;
  // The host is in lower case in every form; the path keeps its case.
  EXPECT_EQ(r.case_kept_url(), "https://ads.tracker.net/Pixel.gif?x=1");
  EXPECT_EQ(r.hostname(), "ads.tracker.net");
  EXPECT_EQ(r.hostname_start(), 8u);
  EXPECT_EQ(r.url(), "https://ads.tracker.net/pixel.gif?x=1");
  EXPECT_EQ(r.raw_url(), "https://Ads.Tracker.NET/Pixel.gif?x=1");
  std::vector<std::uint64_t> expected = hashes({"https", "ads", "tracker", "net", "pixel", "gif"});
  expected.push_back(0);
  EXPECT_EQ(as_vector(r.tokens()), expected);
  EXPECT_EQ(as_vector(r.source_hostname_hashes()),
            hashes({"www.news.example.org", "news.example.org", "example.org", "org",
                    "www.news.example.*", "news.example.*", "example.*"}));
  EXPECT_TRUE(r.is_https());
  EXPECT_FALSE(r.is_http());
  EXPECT_TRUE(r.is_supported());
  EXPECT_TRUE(r.is_third_party());
  EXPECT_EQ(r.method(), RequestMethod::Get);
  EXPECT_EQ(r.request_type(), RequestType::Image);
}

TEST(Request, PartySchemeAndSource) {
  struct Case {
    const char* url;
    const char* source;
    RequestType type;
    bool third_party;
    bool supported;
    bool has_source_hashes;
    RequestType request_type;
  };
  const Case cases[] = {
      {"https://cdn.example.com/a.js", "https://www.example.com/", RequestType::Script, false, true, true,
       RequestType::Script},
      {"https://cdn.example.com/a.js", "https://www.other.com/", RequestType::Script, true, true, true,
       RequestType::Script},
      {"https://cdn.example.com/a.js", "https://www.EXAMPLE.com/", RequestType::Script, false, true, true,
       RequestType::Script},
      {"https://CDN.Example.COM/a.js", "https://www.other.com/", RequestType::Script, true, true, true,
       RequestType::Script},
      {"https://cdn.example.com/a.js", "", RequestType::Script, true, true, false, RequestType::Script},
      {"https://cdn.example.com/a.js", "not a url", RequestType::Script, true, true, false, RequestType::Script},
      {"https://cdn.example.com/a.js", "about:blank", RequestType::Script, true, true, false, RequestType::Script},
      {"wss://live.example.com/s", "https://example.com/", RequestType::Image, false, true, true,
       RequestType::Websocket},
      {"ftp://files.example.com/f", "https://example.com/", RequestType::Other, false, false, true,
       RequestType::Other},
      {"http://example.com/", "http://example.com/", RequestType::Document, false, true, true,
       RequestType::Document},
      // Escaped hosts, in the request and in the source, count decoded; a
      // source host refused once decoded is no source.
      {"https://cdn.ex%41mple.com/a.js", "https://www.example.com/", RequestType::Script, false, true, true,
       RequestType::Script},
      {"https://cdn.example.com/a.js", "https://www.example%2Ecom/", RequestType::Script, false, true, true,
       RequestType::Script},
      {"https://cdn.example.com/a.js", "https://www.example%2Fcom/", RequestType::Script, true, true, false,
       RequestType::Script},
  };
  // Forwards, then backwards: the source page kept from one request must
  // not leak into the next.
  std::vector<Case> order(std::begin(cases), std::end(cases));
  order.insert(order.end(), std::rbegin(cases), std::rend(cases));
  for (const Case& c : order) {
    SCOPED_TRACE(std::string(c.url) + " from " + c.source);
    auto made = Request::create(c.url, c.source, c.type, RequestMethod::Get);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->is_third_party(), c.third_party);
    EXPECT_EQ(made->is_supported(), c.supported);
    EXPECT_EQ(!made->source_hostname_hashes().empty(), c.has_source_hashes);
    EXPECT_EQ(made->request_type(), c.request_type);
  }
}

TEST(Request, SourceHashesInLowerCaseWithEntityForms) {
  struct Case {
    const char* source;
    std::vector<std::uint64_t> expected;
  };
  const Case cases[] = {
      {"https://WWW.Publisher.CO.UK/", hashes({"www.publisher.co.uk", "publisher.co.uk", "co.uk", "uk",
                                              "www.publisher.*", "publisher.*"})},
      {"https://publisher.de./", hashes({"publisher.de", "de", "publisher.*"})},
      // No registrable domain: no entity forms.
      {"https://co.uk/", hashes({"co.uk", "uk"})},
      {"https://192.168.1.20/", hashes({"192.168.1.20", "168.1.20", "1.20", "20"})},
      {"https://localhost/", hashes({"localhost"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto made = Request::create("https://t.example/", c.source, RequestType::Image, RequestMethod::Get);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(as_vector(made->source_hostname_hashes()), c.expected);
  }
}

// A first party is read as a request address is, so that its party and
// its "domain=" hashes do not depend on how the page's address is spelled:
// tabs and newlines dropped, IP addresses in their one text, and one final
// "." left out of the host that "domain=" options are matched with.
TEST(Request, FirstPartiesReadLikeRequestAddresses) {
  struct Case {
    const char* url;
    const char* source;
    bool third_party;
    std::vector<std::uint64_t> source_hashes;
  };
  const Case cases[] = {
      {"https://cdn.site.com/a.js", "https:/\t/site.com/", false, hashes({"site.com", "com", "site.*"})},
      {"https://cdn.site.com/a.js", "https:\n//www.site.com/", false,
       hashes({"www.site.com", "site.com", "com", "www.site.*", "site.*"})},
      {"https://cdn.site.com/a.js", "ht\ttps://site.com/", false, hashes({"site.com", "com", "site.*"})},
      {"http://127.0.0.1/x", "http://127.1/", false, hashes({"127.0.0.1", "0.0.1", "0.1", "1"})},
      {"http://127.0.0.1/x", "http://0x7f.0.0.1/", false, hashes({"127.0.0.1", "0.0.1", "0.1", "1"})},
      {"http://[::1]/x", "http://[0:0::1]/", false, hashes({"[::1]"})},
      // An IPv4-mapped page is its IPv4 address, on either side.
      {"http://141.98.82.232/x", "http://[::ffff:8d62:52e8]/", false,
       hashes({"141.98.82.232", "98.82.232", "82.232", "232"})},
      {"http://[::FFFF:141.98.82.232]/x", "http://141.98.82.232/", false,
       hashes({"141.98.82.232", "98.82.232", "82.232", "232"})},
      {"http://141.98.82.232/x", "http://[64:ff9b::8d62:52e8]/", true, hashes({"[64:ff9b::8d62:52e8]"})},
      {"http://[::ffff:0:8d62:52e8]/x", "http://141.98.82.232/", true,
       hashes({"141.98.82.232", "98.82.232", "82.232", "232"})},
      {"http://127.0.0.1/x", "http://1.2.3.4.5/", true, {}},
      {"http://[::1]/x", "http://[::1/", true, {}},
      {"https://cdn.cbsnews.com/a.js", "https://www.cbsnews.com./", false,
       hashes({"www.cbsnews.com", "cbsnews.com", "com", "www.cbsnews.*", "cbsnews.*"})},
      {"https://t.example/a.js", "https://./", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " from " + c.source);
    auto made = Request::create(c.url, c.source, RequestType::Script, RequestMethod::Get);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->is_third_party(), c.third_party);
    EXPECT_EQ(as_vector(made->source_hostname_hashes()), c.source_hashes);
  }
}

TEST(Request, SourceHashesOfAVeryLongHostStopAtHostNameLength) {
  // Suffixes longer than any host name are not hashed; the whole host is.
  std::string host;
  for (int i = 0; i < 524288; ++i) host += "a.";
  host += "com";
  auto made = Request::create("https://t.example/", "https://" + host + "/", RequestType::Image, RequestMethod::Get);
  ASSERT_TRUE(made.ok());
  const std::vector<std::uint64_t> got = as_vector(made->source_hostname_hashes());
  ASSERT_EQ(got.size(), 1u + 126u);  // the host, then "a." * 125 + "com" down to "com"
  EXPECT_EQ(got.front(), seahash(host));
  EXPECT_EQ(got[1], seahash(host.substr(host.size() - 253)));
  EXPECT_EQ(got.back(), seahash("com"));
}

TEST(Request, KeepsItsSourceHashesWhenTheSourcePageIsNoLongerKept) {
  auto made = Request::create("https://t.example/", "https://www.first.example/", RequestType::Image, RequestMethod::Get);
  ASSERT_TRUE(made.ok());
  const std::vector<std::uint64_t> expected =
      hashes({"www.first.example", "first.example", "example", "www.first.*", "first.*"});
  // Enough other source pages to push the first one out of the kept few.
  for (int i = 0; i < 8; ++i) {
    const std::string other = "https://www.other" + std::to_string(i) + ".example/";
    ASSERT_TRUE(Request::create("https://t.example/", other, RequestType::Image, RequestMethod::Get).ok());
  }
  EXPECT_EQ(as_vector(made->source_hostname_hashes()), expected);
}

TEST(Request, AddressFormsOfShortAndLongAddressesSurviveCopyAndMove) {
  struct Case {
    std::string raw;
    std::string case_kept;
  };
  const std::string long_path = "/" + std::string(3000, 'P') + "?Q=" + std::string(500, 'v');
  const Case cases[] = {
      {"https://ads.example.com/A.js", "https://ads.example.com/A.js"},
      {" https://ADS.example.com/A.js", "https://ads.example.com/A.js"},
      {"https://ads.example.com" + long_path, "https://ads.example.com" + long_path},
      {"https://Ads.Example.com" + long_path, "https://ads.example.com" + long_path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw.substr(0, 40));
    auto made = Request::create(c.raw, "https://page.example/", RequestType::Script, RequestMethod::Get);
    ASSERT_TRUE(made.ok());
    const Request copied = *made;
    Request moved = std::move(*made);
    Request assigned = *made;  // the moved-from request is empty but sound
    assigned = copied;
    for (const Request* r : std::initializer_list<const Request*>{&copied, &moved, &assigned}) {
      EXPECT_EQ(r->raw_url(), c.raw);
      EXPECT_EQ(r->case_kept_url(), c.case_kept);
      EXPECT_EQ(r->url(), ascii_lowered(c.case_kept));
      EXPECT_EQ(r->hostname(), "ads.example.com");
      EXPECT_EQ(r->url().substr(r->hostname_start(), r->hostname().size()), "ads.example.com");
      EXPECT_EQ(as_vector(r->tokens()), as_vector(copied.tokens()));
      EXPECT_EQ(r->tokens().back(), 0u);
    }
  }
}

TEST(ParseUrl, AReusedResultMatchesAFreshOne) {
  // A long address, then shorter ones and failures into the same result:
  // nothing of an earlier address may remain.
  const char* inputs[] = {"https://user:pw@A.b.example.co.uk/a/very/long/path?with=query#frag",
                          "https://b.example.com/", "file:///x", "data:text/plain,AB",
                          "https://b\xc3\xbc" "cher.example/", "wss://h.example.net", "https://co.uk/"};
  ParsedUrl reused;
  RecentDomains domains;
  for (const char* input : inputs) {
    SCOPED_TRACE(input);
    const std::optional<ParsedUrl> fresh = parse_url(input);
    ASSERT_EQ(parse_url(input, reused, domains), fresh.has_value());
    if (!fresh) continue;
    EXPECT_EQ(reused.serialization, fresh->serialization);
    EXPECT_EQ(reused.scheme(), fresh->scheme());
    EXPECT_EQ(reused.host(), fresh->host());
    EXPECT_EQ(reused.domain(), fresh->domain());
    EXPECT_EQ(reused.public_suffix_start, fresh->public_suffix_start);
  }
}

TEST(Request, FailsOnlyForTheRequestAddress) {
  for (const char* bad : {"file:///tmp/x", "tracker.example.com/p", "", "https://a\xe2\x80\x8d" "b.x/",
                          "https://doubleclick%2Fnet/x.js", "http://1.2.3.4.5/x.js", "http://[evil.com]/x.js"}) {
    auto made = Request::create(bad, "https://example.com/", RequestType::Script, RequestMethod::Get);
    ASSERT_FALSE(made.ok()) << bad;
    EXPECT_EQ(made.error(), RequestError::HostnameParse);
  }
}

TEST(Request, KeepsTheFirst255TokensThenZero) {
  std::string url = "https://example.com/";
  for (int i = 0; i < 300; ++i) url += "p" + std::to_string(i) + "/";
  auto made = Request::create(url, "", RequestType::Other, RequestMethod::Get);
  ASSERT_TRUE(made.ok());
  ASSERT_EQ(made->tokens().size(), 256u);
  EXPECT_EQ(made->tokens()[0], seahash("https"));
  EXPECT_EQ(made->tokens()[255], 0u);
}

}  // namespace
}  // namespace tessary::filter_engine

namespace tessary::filter_engine {
namespace {

// Whenever a filter host names a request host, the host's bit is among the
// request host's label-run bits: the pre-check never turns down a match.
TEST(Request, HostLabelRunsCoverEveryHostAnchorMatch) {
  const char* request_hosts[] = {"a.b.c", "ads.example.com", "x.ads.example.com.", "Ads.Example.com",
                                 "example", "a..b", "xads.example.com", "ads.examplex.com"};
  const char* filter_hosts[] = {"a", "b", "c", "a.b", "b.c", "a.b.c", "ads.example.com", "example.com",
                                "ads.example", "ads", "com", "example", "b", "ads.example.com.x",
                                "Ads.Example.com", "s.example"};
  for (const char* h : request_hosts) {
    const std::uint64_t bits = host_label_run_bits(h);
    for (const char* f : filter_hosts) {
      if (match_hostname_anchor(f, h, false)) {
        EXPECT_NE(bits & host_label_run_bit(f), 0u) << f << " in " << h;
      }
    }
  }
  EXPECT_EQ(host_label_run_bits("a.b.c"),
            host_label_run_bit("a") | host_label_run_bit("b") | host_label_run_bit("c") |
                host_label_run_bit("a.b") | host_label_run_bit("b.c") | host_label_run_bit("a.b.c"));
  // Every run of whole labels, empty labels and a trailing "." included.
  for (std::string_view h : {"", "x", "a..b", ".x", "x.", "ads.example.com.", "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p"}) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < h.size(); ++i)
      if (h[i] == '.') starts.push_back(i + 1);
    std::uint64_t expected = 0;
    for (std::size_t start : starts) {
      for (std::size_t end = start; end <= h.size(); ++end)
        if (end == h.size() || h[end] == '.') expected |= host_label_run_bit(h.substr(start, end - start));
    }
    EXPECT_EQ(host_label_run_bits(h), expected) << h;
  }
  // A host of very many labels turns nothing down.
  EXPECT_EQ(host_label_run_bits("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r"), ~std::uint64_t{0});
}

}  // namespace
}  // namespace tessary::filter_engine
