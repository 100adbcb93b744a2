/*
 * Checks the host predicates against fixed tables: which names and addresses count as loopback or
 * private, and which texts pass the strict IPv4 and IPv6 parsers and the bracketed IPv6 test. Each
 * row feeds one host to both predicates and reports that host on a mismatch; every loopback row is
 * also private.
 */
#include <gtest/gtest.h>

#include "url/host_tests.h"
#include "url/ip_address.h"

namespace tessary::url {
namespace {

TEST(HostTests, LoopbackAndPrivate) {
  struct Row {
    const char* host;
    bool loopback;
    bool is_private;
  };
  const Row rows[] = {
      {"localhost", true, true},       {"LocalHost", true, true},
      {"a.localhost", true, true},     {"A.LOCALHOST", true, true},
      {".localhost", true, true},      {"localhost.", false, false},
      {"notlocalhost", false, false},  {"127.0.0.1", true, true},
      {"127.255.1.2", true, true},     {"[::1]", true, true},
      {"[[::1]]", true, true},         {"0:0:0:0:0:0:0:1", true, true},
      {"::1", true, true},             {"127.0.0.01", false, false},
      {"127.1", false, false},
      // An IPv4-mapped address is the IPv4 address it stands for; the
      // translated, NAT64 and compatible forms are addresses of their own.
      {"::ffff:127.0.0.1", true, true},     {"[::FFFF:7f00:1]", true, true},
      {"[0:0:0:0:0:ffff:10.1.2.3]", false, true}, {"::ffff:c0a8:101", false, true},
      {"::ffff:8.8.8.8", false, false},     {"::ffff:0:127.0.0.1", false, false},
      {"64:ff9b::127.0.0.1", false, false}, {"::127.0.0.1", false, false},
      {"::ffff:0:10.1.2.3", false, false},
      {"local", false, true},          {"printer.LOCAL", false, true},
      {".local", false, true},         {"xlocal", false, false},
      {"10.1.2.3", false, true},       {"172.16.0.1", false, true},
      {"172.31.255.255", false, true}, {"172.32.0.1", false, false},
      {"192.168.0.1", false, true},    {"192.169.0.1", false, false},
      {"169.254.1.1", false, true},    {"[fc00::1]", false, true},
      {"FDFF::1", false, true},        {"[fe80::1]", false, true},
      {"febf::1", false, true},        {"fec0::1", false, false},
      {"8.8.8.8", false, false},       {"example.com", false, false},
      {"", false, false},              {"[]", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_loopback_host(row.host), row.loopback) << row.host;
    EXPECT_EQ(is_private_host(row.host), row.is_private) << row.host;
  }
}

TEST(HostTests, StrictAddressTexts) {
  EXPECT_EQ(parse_strict_ipv4("1.2.3.4"), 0x01020304u);
  EXPECT_EQ(parse_strict_ipv4("0.0.0.0"), 0u);
  // Exactly four decimal parts, each 0 to 255, with no leading zero, hex prefix, trailing dot or
  // surrounding space.
  for (const char* bad : {"1.2.3", "1.2.3.4.", "01.2.3.4", "256.1.1.1", "0x1.2.3.4", " 1.2.3.4", ""})
    EXPECT_FALSE(parse_strict_ipv4(bad).has_value()) << bad;
  for (const char* good : {"::", "::1", "1:2:3:4:5:6:7:8", "::ffff:1.2.3.4", "ABCD::0001"})
    EXPECT_TRUE(is_strict_ipv6(good)) << good;
  // Bare text only: no brackets, zone, ninth group, second "::", five-digit group or leading zero
  // in an embedded IPv4 part.
  for (const char* bad : {"[::1]", "1::2::3", "fe80::1%eth0", "1:2:3:4:5:6:7:8:9", "::1.2.3.04", "12345::"})
    EXPECT_FALSE(is_strict_ipv6(bad)) << bad;
}

// The whole text is one bracketed IPv6 address, in any form an address's
// host may take.
TEST(HostTests, BracketedIpv6) {
  for (const char* good : {"[::1]", "[2001:DB8::1]", "[::ffff:192.0.2.1]", "[0:0:0:0:0:0:0:1]"})
    EXPECT_TRUE(is_bracketed_ipv6(good)) << good;
  // The brackets must open and close the whole text exactly once, so a port, a stray character, a
  // zone, an IPv4 address or a name inside all fail.
  for (const char* bad : {"", "[", "]", "[]", "::1", "[::1", "::1]", "[::1]:443", "x[::1]", "[::1]]",
                          "[[::1]", "[bank.example]", "[192.0.2.1]", "[fe80::1%25eth0]", "[::1 ]"})
    EXPECT_FALSE(is_bracketed_ipv6(bad)) << bad;
}

}  // namespace
}  // namespace tessary::url
