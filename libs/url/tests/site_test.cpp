#include <gtest/gtest.h>

#include <string>

#include "url/site.h"

namespace tessary::url {
namespace {

TEST(SameSite, RegistrableDomainElseHostTextInLowerCase) {
  struct Row {
    const char* a;
    const char* b;
    bool same;
  };
  const Row rows[] = {
      {"a.example.com", "b.example.com", true},
      {"example.com", "www.example.com", true},
      {"example.com", "example.org", false},
      {"example.co.uk", "example.uk", false},
      {"a.github.io", "b.github.io", false},
      {"localhost", "LOCALHOST", true},
      {"localhost", "127.0.0.1", false},
      {"10.0.0.1", "10.0.0.1", true},
      {"::1", "0:0:0:0:0:0:0:1", false},
      {"[::1]", "[::1]", true},
      // Letter case does not count, in the suffix list lookup neither.
      {"EXAMPLE.COM", "example.com", true},
      {"www.Example.com", "example.com", true},
      {"a.Example.COM", "b.Example.COM", true},
      {"shop.Example.CO.UK", "example.co.uk", true},
      {"EXAMPLE.CO.UK", "other.co.uk", false},
      {"A.GITHUB.IO", "b.github.io", false},
      {"A.GITHUB.IO", "a.github.io", true},
      {"EXAMPLE.COM", "example.org", false},
      {"", "", true},
      {"example.com", "", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(same_site(row.a, row.b), row.same) << row.a << " / " << row.b;
    EXPECT_EQ(same_site(row.b, row.a), row.same) << row.b << " / " << row.a;
  }
}

struct SitePair {
  std::string a;
  std::string b;
  bool same;
};

void expect_both_ways(const SitePair& row) {
  EXPECT_EQ(same_site(row.a, row.b), row.same) << testing::PrintToString(row.a) << " / "
                                               << testing::PrintToString(row.b);
  EXPECT_EQ(same_site(row.b, row.a), row.same) << testing::PrintToString(row.b) << " / "
                                               << testing::PrintToString(row.a);
}

// A text that is no host belongs to no site, not even to its own: in an
// address, what follows a "/", "?", "#" or "\", what precedes an "@" and
// what follows a ":" are no part of the host, so the registrable domain at
// the end of such a text is not the text's site.
TEST(SameSite, TextsThatAreNoHostAreNoSite) {
  const SitePair rows[] = {
      {"evil.com/x.bank.com", "bank.com", false},
      {"evil.com?x.bank.com", "bank.com", false},
      {"evil.com#x.bank.com", "bank.com", false},
      {"user@x.bank.com", "bank.com", false},
      {"evil.com\\x.bank.com", "bank.com", false},
      {"evil.com:x.bank.com", "bank.com", false},
      {"bank.com:443", "bank.com", false},
      {"evil.com%2fx.bank.com", "bank.com", false},
      {std::string("evil.com\0x.bank.com", 19), "bank.com", false},
      {"evil.com x.bank.com", "bank.com", false},
      {"evil.com\tx.bank.com", "bank.com", false},
      {" x.bank.com", "bank.com", false},
      {"x.bank.com\n", "bank.com", false},
      {"evil.com\u00a0x.bank.com", "bank.com", false},
      {"evil.com\u3000x.bank.com", "bank.com", false},
      {"evil.com\u2028x.bank.com", "bank.com", false},
      {"evil.com\uff0fx.bank.com", "bank.com", false},  // a "/" by UTS #46
      {"evil.com[x.bank.com", "bank.com", false},
      {"[x.bank.com]", "bank.com", false},
      {"[::1]:443", "[::1]", false},
      {"bank.com/", "bank.com/", false},
      {"[::1", "[::1", false},
      {"::1", "::1", false},
      {".", ".", false},
      {"999.1.1.1", "999.1.1.1", false},
      {"1.2.3.4.5", "1.2.3.4.5", false},
      {"bank.com.123", "bank.com.123", false},
      {"\xff.bank.com", "bank.com", false},  // not UTF-8
  };
  for (const SitePair& row : rows) expect_both_ways(row);
}

// Hosts are read as the filter engine reads the hosts of a page and its
// requests: in their ASCII form, one trailing dot dropped, and looked up in
// the suffix list only when they are DNS names; anything else stands for
// itself. IP addresses are compared in their one text, as the engine
// writes every spelling of one.
TEST(SameSite, HostsAreReadAsTheFilterEngineReadsThem) {
  const SitePair rows[] = {
      {"example.com.", "example.com", true},
      {"www.example.com.", "cdn.example.com", true},
      {"tp.example.", "tp.example", true},
      {"localhost.", "LOCALHOST", true},
      {"example.com..", "example.com", false},
      {"b\u00fccher.de", "xn--bcher-kva.de", true},
      {"www.b\u00fccher.de", "XN--BCHER-KVA.DE", true},
      {"B\u00dcCHER.de", "b\u00fccher.de", true},
      {"bank\uff0ecom", "bank.com", true},  // a full stop by UTS #46
      {"xn--a.com", "xn--a.com", false},     // no Punycode label
      // Empty labels: no registrable domain, so each name is its own site.
      {"a..com", "x..com", false},
      {"a..com", "a..com", true},
      {"a..com", "com", false},
      // Labels of DNS names only: a longer label, a "," or a "*" makes the
      // whole text the site.
      {std::string(63, 'x') + ".example.com", "example.com", true},
      {std::string(64, 'x') + ".example.com", "example.com", false},
      {"evil.com,x.bank.com", "bank.com", false},
      {"evil.com,x.bank.com", "EVIL.com,x.bank.com", true},
      {"*.bank.com", "bank.com", false},
      // IP addresses, in every spelling.
      {"1.1.1.1", "1.1.1.1", true},
      {"1.1.1.1.", "1.1.1.1", true},
      {"127.1", "127.0.0.1", true},
      {"0x7f.0.0.1", "127.0.0.1", true},
      {"0177.0.0.1", "2130706433", true},
      {"0.127.1", "127.1", false},
      {"1.2.3.4.5", "1.2.3.4.5", false},  // ends in a number, no address
      {"[2001:DB8::1]", "[2001:db8::1]", true},
      {"[::1]", "[0:0:0:0:0:0:0:1]", true},
      {"[::0.0.0.1]", "[::1]", true},
      {"[::1]", "[::2]", false},
  };
  for (const SitePair& row : rows) expect_both_ways(row);
}

// A browser that opens an IPv4-mapped address connects to the IPv4 address
// it stands for, and the filter engine reads it as that address: every
// spelling of the one is the same site as every spelling of the other.
// IPv6 addresses that hold an IPv4 address in another way reach other
// servers, and are sites of their own.
TEST(SameSite, AnIpv4MappedAddressIsItsIpv4Address) {
  const char* one_site[] = {"141.98.82.232",
                            "141.98.82.232.",
                            "0x8d.98.82.232",
                            "2372031208",
                            "[::ffff:141.98.82.232]",
                            "[::ffff:8d62:52e8]",
                            "[::FFFF:8D62:52E8]",
                            "[0:0:0:0:0:ffff:141.98.82.232]",
                            "[0000::FFFF:141.98.82.232]"};
  for (const char* a : one_site)
    for (const char* b : one_site) expect_both_ways({a, b, true});
  const char* own_sites[] = {"[::ffff:0:141.98.82.232]", "[64:ff9b::141.98.82.232]", "[::141.98.82.232]",
                             "[::1:ffff:141.98.82.232]", "[1::ffff:141.98.82.232]", "[::fffe:8d62:52e8]",
                             "::ffff:141.98.82.232"};
  for (const char* other : own_sites)
    for (const char* a : one_site) expect_both_ways({a, other, false});
  const SitePair rows[] = {
      {"[::ffff:127.0.0.1]", "127.0.0.1", true},
      {"[::ffff:127.0.0.1]", "localhost", false},
      {"[::ffff:127.0.0.1]", "[::1]", false},
      {"[::ffff:0.0.0.1]", "[::1]", false},
      {"[::ffff:1.2.3.4]", "[::ffff:1.2.3.5]", false},
      {"[64:ff9b::1.2.3.4]", "[64:ff9b::102:304]", true},
      {"[::ffff:1.2.3.4]:80", "1.2.3.4", false},
  };
  for (const SitePair& row : rows) expect_both_ways(row);
}

}  // namespace
}  // namespace tessary::url
