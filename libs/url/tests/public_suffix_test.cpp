#include <gtest/gtest.h>
#include <libpsl.h>

#include <fstream>
#include <memory>
#include <string>

#include "test_support/corpus_hosts.h"
#include "url/ip_address.h"
#include "url/public_suffix.h"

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
      // Empty labels match no rule, and the label before a suffix must not
      // be empty.
      {"a..com", std::nullopt},
      {"x.a..com", std::nullopt},
      {"a..example.com", "example.com"},
      {"a..com.", std::nullopt},
      // More wildcards and exceptions, private-section suffixes, ASCII forms
      // of internationalized names.
      {"kawasaki.jp", std::nullopt},
      {"x.kawasaki.jp", std::nullopt},
      {"a.x.kawasaki.jp", "a.x.kawasaki.jp"},
      {"a.city.kawasaki.jp", "city.kawasaki.jp"},
      {"blogspot.com", std::nullopt},
      {"x.blogspot.com", "x.blogspot.com"},
      {"a.b.github.io", "b.github.io"},
      {"WWW.GITHUB.IO", "GITHUB.IO"},
      {"x.www.ck.", "www.ck."},
      {"shop.xn--55qx5d.cn", "shop.xn--55qx5d.cn"},
      {"xn--55qx5d.cn", std::nullopt},
      {"unlisted.", std::nullopt},
      {".com", std::nullopt},
      {"*.ck", std::nullopt},
      {"a.*.ck", "a.*.ck"},
      // Names in Unicode are looked up in their ASCII form.
      {"\xe9\xa3\x9f\xe7\x8b\xae.\xe5\x85\xac\xe5\x8f\xb8.cn",
       "\xe9\xa3\x9f\xe7\x8b\xae.\xe5\x85\xac\xe5\x8f\xb8.cn"},
      {"\xe5\x85\xac\xe5\x8f\xb8.cn", std::nullopt},
      {"a.\xe5\x85\xac\xe5\x8f\xb8.cn", "a.\xe5\x85\xac\xe5\x8f\xb8.cn"},
  };
  for (const Row& row : rows) EXPECT_EQ(registrable_domain(row.host), row.expected) << row.host;
}

// Every host of the benchmark corpus (those a page and its requests use)
// gets libpsl's answer over the newest list the system has.
TEST(RegistrableDomain, AsLibpslForTheBenchmarkCorpus) {
  const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> latest(psl_latest(nullptr), &psl_free);
  ASSERT_NE(latest, nullptr);
  const std::vector<std::string> hosts = tessary::testing::benchmark_corpus_hosts();
  if (hosts.empty()) GTEST_SKIP() << "the benchmark corpus is not beside the project";
  for (const std::string& host : hosts) {
    const char* found = psl_registrable_domain(latest.get(), host.c_str());
    std::optional<std::string> expected;
    if (found != nullptr && !parse_strict_ipv4(host)) expected = found;
    EXPECT_EQ(registrable_domain(host), expected) << host;
  }
}

// A NUL ends a name for the list: no tail holding one is a public suffix,
// however the rules around it read.
TEST(RegistrableDomain, NulBytesMatchNoRule) {
  using namespace std::string_literals;
  struct Row {
    std::string host;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"a\0b.ck"s, "a\0b.ck"s},
      {"x.a\0b.ck"s, "a\0b.ck"s},
      {"co\0.uk"s, "co\0.uk"s},
      {"x.co.uk\0"s, "co.uk\0"s},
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
