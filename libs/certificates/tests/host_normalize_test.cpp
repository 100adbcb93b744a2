#include "certificates/host_normalize.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessary::certificates
