#include "common/url_host.h"

#include <gtest/gtest.h>

#include <string>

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
// dotted tail), or no host, leaving `out` as it was.
TEST(UrlHost, BracketedIpv6Addresses) {
  struct Case {
    const char* host;
    const char* written;  // nullptr: no host
  };
  const Case cases[] = {
      {"[::1]", "[::1]"},
      {"[0:0::1]", "[::1]"},
      {"[0:0:0:0:0:0:0:1]", "[::1]"},
      {"[::0.0.0.1]", "[::1]"},
      {"[::FFFF:127.0.0.1]", "[::ffff:7f00:1]"},
      {"[2001:DB8:0:0:1:0:0:1]", "[2001:db8::1:0:0:1]"},
      {"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
      {"[::]", "[::]"},
      {"[]", nullptr},
      {"[", nullptr},
      {"[::1", nullptr},
      {"[::1]x", nullptr},
      {"::1]", nullptr},
      {"[::1%25eth0]", nullptr},
      {"[evil.com]", nullptr},
      {"[1:2:3:4:5:6:7:8:9]", nullptr},
      {"[::1::]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    std::string out = "http://";
    EXPECT_EQ(append_bracketed_ipv6(out, c.host), c.written != nullptr);
    EXPECT_EQ(out, std::string("http://") + (c.written ? c.written : ""));
  }
}

}  // namespace
}  // namespace tessary
