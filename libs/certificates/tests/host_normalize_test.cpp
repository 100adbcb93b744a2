#include "certificates/host_normalize.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::certificates {
namespace {

TEST(NormalizeHost, TrimsDropsTrailingDotsAndLowersAscii) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Example.COM", "example.com"},
      {"  example.com...  ", "example.com"},
      {"\u3000\tWWW.Example.org.\u00a0", "www.example.org"},
      {"a..b.", "a..b"},
      {"\u00c9COLE.fr", "\u00c9cole.fr"},  // only ASCII letters are lowered
      {"...", ""},
      {" \t ", ""},
      {"", ""},
      {". .", ". "},  // dots go after trimming, so the inner blank stays
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_host(c.in), c.out) << c.in;
}

TEST(HostShape, OneHostAlone) {
  struct Case {
    std::string normalized;
    HostShape shape;
  } cases[] = {
      {"bank.example", HostShape::Host},
      {"xn--bcher-kva.example", HostShape::Host},
      {"b\u00fccher.example", HostShape::Host},
      {"192.0.2.1", HostShape::Host},
      {"[2001:db8::1]", HostShape::Host},
      {"[::1]", HostShape::Host},
      {"a_b-c.example", HostShape::Host},
      {std::string(253, 'a'), HostShape::Host},
      {std::string(254, 'a'), HostShape::TooLong},
      {std::string(1 << 20, 'a'), HostShape::TooLong},
      {"https://bank.example/", HostShape::NotAHost},
      {"bank.example/login", HostShape::NotAHost},
      {"bank.example?x", HostShape::NotAHost},
      {"bank.example#x", HostShape::NotAHost},
      {"user@bank.example", HostShape::NotAHost},
      {"bank.example:443", HostShape::NotAHost},
      {"[::1]:443", HostShape::NotAHost},
      {"[::1", HostShape::NotAHost},
      {"2001:db8::1", HostShape::NotAHost},
      {"bank example", HostShape::NotAHost},
      {"bank\texample", HostShape::NotAHost},
      {"bank\u3000example", HostShape::NotAHost},
      {"bank\u00a0example", HostShape::NotAHost},
      // Only a domain, an IPv4 address or a bracketed IPv6 address is a host:
      // whatever else stands in a host's place is a path, a port, a pattern,
      // list or rule syntax, or quoting, and would be stored and found as if
      // it named one.
      {"my_host.lan", HostShape::Host},
      {"10.0.0.1", HostShape::Host},
      {"[::ffff:192.0.2.1]", HostShape::Host},
      {"\u00e9cole.example", HostShape::Host},
      {"bank\uff0eexample", HostShape::Host},  // a full stop by UTS #46
      {"bank.example\\login", HostShape::NotAHost},
      {"bank.example\uff0flogin", HostShape::NotAHost},  // a "/" by UTS #46
      {"[bank.example:443]", HostShape::NotAHost},
      {"[bank.example]", HostShape::NotAHost},
      {"[", HostShape::NotAHost},
      {"]", HostShape::NotAHost},
      {"[]", HostShape::NotAHost},
      {"[::1]x", HostShape::NotAHost},
      {"x[::1]", HostShape::NotAHost},
      {"[fe80::1%25eth0]", HostShape::NotAHost},
      {"*.bank.example", HostShape::NotAHost},
      {"bank.example,evil", HostShape::NotAHost},
      {"bank.example;x", HostShape::NotAHost},
      {"bank.example|x", HostShape::NotAHost},
      {"bank.example\"", HostShape::NotAHost},
      {"'bank.example'", HostShape::NotAHost},
      {std::string("bank.example\0x", 14), HostShape::NotAHost},
      {"bank%2eexample", HostShape::NotAHost},
      {".bank.example", HostShape::NotAHost},
      {"bank..example", HostShape::NotAHost},
      {"bank.example\u3002", HostShape::NotAHost},  // a final dot that no trim saw
      {"xn--a.example", HostShape::NotAHost},  // no Punycode label
      // A name that ends in a number is an IPv4 address in dotted decimal.
      {"999.1.1.1", HostShape::NotAHost},
      {"1.2.3.4.5", HostShape::NotAHost},
      {"10.1", HostShape::NotAHost},
      {"010.0.0.1", HostShape::NotAHost},
      {"0x7f.0.0.1", HostShape::NotAHost},
      {"bank.example.123", HostShape::NotAHost},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host_shape(c.normalized), c.shape) << c.normalized.substr(0, 40);
  }
}

}  // namespace
}  // namespace tessary::certificates
