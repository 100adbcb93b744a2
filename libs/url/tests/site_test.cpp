#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessary::url
