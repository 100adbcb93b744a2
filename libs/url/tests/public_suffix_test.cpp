#include <gtest/gtest.h>

#include "url/host.h"

namespace tessary::url {
namespace {

TEST(RegistrableDomain, ByThePublicSuffixList) {
  struct Row {
    const char* host;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"example.com", "example.com"},
      {"www.example.com", "example.com"},
      {"a.b.example.co.uk", "example.co.uk"},
      {"example.co.uk", "example.co.uk"},
      {"co.uk", std::nullopt},
      {"com", std::nullopt},
      {"localhost", std::nullopt},
      {"", std::nullopt},
      // Wildcard and exception rules (*.ck, !www.ck).
      {"a.b.ck", "a.b.ck"},
      {"b.ck", std::nullopt},
      {"x.www.ck", "www.ck"},
      // Private-section suffixes count too.
      {"user.github.io", "user.github.io"},
      {"github.io", std::nullopt},
      // Unknown suffix: the last label stands as the suffix.
      {"a.b.unknowntld", "b.unknowntld"},
      // Capitals match no rule, so the last label is the suffix.
      {"www.Example.CO.UK", "CO.UK"},
      {"Example.COM", "Example.COM"},
      // A trailing dot is kept.
      {"example.com.", "example.com."},
      {"www.example.co.uk.", "example.co.uk."},
      {"co.uk.", std::nullopt},
      // Only one trailing dot is dropped for the lookup; the empty label
      // left before it matches no rule, so the suffix is that final dot.
      {"a.com..", "com.."},
      {"example.co.uk..", "uk.."},
      {"com..", "com.."},
      // Addresses have none.
      {"192.168.1.1", std::nullopt},
      {"::1", std::nullopt},
      {"[::1]", std::nullopt},
      {"[x", std::nullopt},
      {"999.1.1.1", "1.1"},
      // Empty labels match no rule.
      {"a..com", ".com"},
  };
  for (const Row& row : rows) EXPECT_EQ(registrable_domain(row.host), row.expected) << row.host;
}

// A name longer than the DNS allows (253 bytes) is only hostile input; a tail
// of it longer than that is never a public suffix, even where a wildcard rule
// would take a huge label in. Up to 253 bytes the list decides as usual.
TEST(RegistrableDomain, TailsLongerThanANameAreNoSuffix) {
  const std::string label250(250, 'x');
  const std::string label251(251, 'x');
  const std::string label300(300, 'x');
  std::string labels;
  for (int i = 0; i < 524'288; ++i) labels += "a.";
  struct Row {
    std::string host;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {label250 + ".ck", std::nullopt},  // 253 bytes: a suffix by *.ck
      {label250 + ".ck.", std::nullopt},
      {"a." + label250 + ".ck", "a." + label250 + ".ck"},
      {label251 + ".ck", label251 + ".ck"},  // 254 bytes
      {"a." + label300 + ".ck", label300 + ".ck"},
      {"a." + label300, "a." + label300},  // a last label longer than a name
      {label300, std::nullopt},
      {labels + "example.co.uk", "example.co.uk"},
      {labels + "com", "a.com"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(registrable_domain(row.host), row.expected) << row.host.substr(0, 12) << " "
                                                         << row.host.size();
  }
}

}  // namespace
}  // namespace tessary::url
