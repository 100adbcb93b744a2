#include "common/url_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessary {
namespace {

// A domain that ends in a number is an IPv4 address in any of its
// spellings, written back in dotted decimal, or no host at all; any other
// domain is left as written. Only the text from `start` on is the domain.
TEST(UrlHost, DomainsThatEndInANumber) {
  struct Case {
    const char* domain;
    DomainKind kind;
    const char* written;  // what `out` holds after "http://"
  };
  const Case cases[] = {
      {"www.example.com", DomainKind::Name, "www.example.com"},
      {"example.com.", DomainKind::Name, "example.com."},
      {"1.2.3.4a", DomainKind::Name, "1.2.3.4a"},
      {"0x7g", DomainKind::Name, "0x7g"},
      {"x.1e", DomainKind::Name, "x.1e"},
      {"x.e1", DomainKind::Name, "x.e1"},
      {"1.0xA", DomainKind::Ipv4, "1.0.0.10"},
      {"127.0.0.1", DomainKind::Ipv4, "127.0.0.1"},
      {"127.1", DomainKind::Ipv4, "127.0.0.1"},
      {"2130706433", DomainKind::Ipv4, "127.0.0.1"},
      {"0x7f.0.0.1", DomainKind::Ipv4, "127.0.0.1"},
      {"0X7F.1", DomainKind::Ipv4, "127.0.0.1"},
      {"0177.0.0.1", DomainKind::Ipv4, "127.0.0.1"},
      {"127.0.0.1.", DomainKind::Ipv4, "127.0.0.1"},
      {"4294967295", DomainKind::Ipv4, "255.255.255.255"},
      {"example.0x", DomainKind::NoAddress, ""},
      {"example.0", DomainKind::NoAddress, ""},
      {"1.2.3.4.5", DomainKind::NoAddress, ""},
      {"256.0.0.1", DomainKind::NoAddress, ""},
      {"1.2.3.09", DomainKind::NoAddress, ""},
      {"4294967296", DomainKind::NoAddress, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.domain);
    std::string out = std::string("http://") + c.domain;
    EXPECT_EQ(finish_domain(out, 7), c.kind);
    EXPECT_EQ(out, std::string("http://") + c.written);
  }
}

// A host in brackets is an IPv6 address, written back in its one text
// (small hexadecimal letters, the longest run of zeros compressed, no
// dotted tail), or no host, leaving `out` as it was. Where hosts are
// compared by the server they reach, an IPv4-mapped address (::ffff:0:0/96)
// is the IPv4 address it stands for, and every other IPv6 address keeps its
// brackets and its one text.
TEST(UrlHost, BracketedIpv6Addresses) {
  struct Case {
    const char* host;
    const char* written;           // nullptr: no host
    const char* unmapped = nullptr;  // nullptr: as `written`
  };
  const Case cases[] = {
      {"[::1]", "[::1]"},
      {"[0:0::1]", "[::1]"},
      {"[0:0:0:0:0:0:0:1]", "[::1]"},
      {"[::0.0.0.1]", "[::1]"},
      {"[::FFFF:127.0.0.1]", "[::ffff:7f00:1]", "127.0.0.1"},
      {"[2001:DB8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]"},
      {"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
      {"[::]", "[::]"},
      // IPv4-mapped addresses in their spellings, and the ends of the block.
      {"[::ffff:141.98.82.232]", "[::ffff:8d62:52e8]", "141.98.82.232"},
      {"[::ffff:8d62:52e8]", "[::ffff:8d62:52e8]", "141.98.82.232"},
      {"[0:0:0:0:0:ffff:141.98.82.232]", "[::ffff:8d62:52e8]", "141.98.82.232"},
      {"[0000:0000:0000:0000:0000:FFFF:8d62:52e8]", "[::ffff:8d62:52e8]", "141.98.82.232"},
      {"[::ffff:0:0]", "[::ffff:0:0]", "0.0.0.0"},
      {"[::ffff:ffff:ffff]", "[::ffff:ffff:ffff]", "255.255.255.255"},
      // Addresses of their own that hold an IPv4 address: IPv4-translated,
      // NAT64, IPv4-compatible, and the neighbours of the mapped block.
      {"[::ffff:0:1.2.3.4]", "[::ffff:0:102:304]"},
      {"[64:ff9b::1.2.3.4]", "[64:ff9b::102:304]"},
      {"[::1.2.3.4]", "[::102:304]"},
      {"[::fffe:1.2.3.4]", "[::fffe:102:304]"},
      {"[::1:ffff:1.2.3.4]", "[::1:ffff:102:304]"},
      {"[1::ffff:1.2.3.4]", "[1::ffff:102:304]"},
      {"[ffff::1.2.3.4]", "[ffff::102:304]"},
      {"[::ffff]", "[::ffff]"},
      {"[]", nullptr},
      {"[", nullptr},
      {"[::1", nullptr},
      {"[::1]x", nullptr},
      {"::1]", nullptr},
      {"[::1%25eth0]", nullptr},
      {"[evil.com]", nullptr},
      {"[1:2:3:4:5:6:7:8:9]", nullptr},
      {"[::1::]", nullptr},
      {"[::ffff:1.2.3]", nullptr},
      {"[::ffff:1.2.3.4]:80", nullptr},
      {"::ffff:1.2.3.4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::string out = "http://";
    EXPECT_EQ(append_bracketed_ipv6(out, c.host), c.written != nullptr);
    EXPECT_EQ(out, std::string("http://") + (c.written ? c.written : ""));
    std::string unmapped = "http://";
    EXPECT_EQ(append_bracketed_ipv6_unmapped(unmapped, c.host), c.written != nullptr);
    EXPECT_EQ(unmapped, std::string("http://") + (c.unmapped ? c.unmapped : c.written ? c.written : ""));
  }
}

// Every spelling of the mapped form of an address, over addresses from
// both ends of the range and between them, is that address in dotted
// decimal.
TEST(UrlHost, EveryWrittenFormOfAMappedAddressIsItsIpv4Address) {
  std::vector<std::uint32_t> addresses = {0, 1, 0x7F000001, 0x8D6252E8, 0xFFFFFFFE, 0xFFFFFFFF};
  for (std::uint32_t a = 0x00010203; addresses.size() < 200; a = a * 2654435761u + 0x9E3779B9u)
    addresses.push_back(a);
  for (const std::uint32_t a : addresses) {
    const std::string dotted = serialize_ipv4(a);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x:%x", a >> 16, a & 0xFFFF);
    char upper_hex[16];
    std::snprintf(upper_hex, sizeof upper_hex, "%04X:%04X", a >> 16, a & 0xFFFF);
    const std::string forms[] = {
        "[::ffff:" + dotted + "]",
        "[::ffff:" + std::string(hex) + "]",
        "[::FFFF:" + std::string(upper_hex) + "]",
        "[0:0:0:0:0:ffff:" + dotted + "]",
        "[0000:0::FfFf:" + std::string(hex) + "]",
    };
    for (const std::string& form : forms) {
      SCOPED_TRACE(form);
      std::string out;
      ASSERT_TRUE(append_bracketed_ipv6_unmapped(out, form));
      EXPECT_EQ(out, dotted);
      EXPECT_EQ(mapped_ipv4(*parse_bracketed_ipv6(form)), a);
    }
  }
}

}  // namespace
}  // namespace tessary
