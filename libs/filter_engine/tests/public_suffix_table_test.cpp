#include "filter_engine/public_suffix_table.h"

#include <gtest/gtest.h>
#include <libpsl.h>

#include <memory>
#include <string>

namespace tessary::filter_engine {
namespace {

std::string registrable(const PublicSuffixTable& table, std::string_view host) {
  const std::optional<std::size_t> start = table.registrable_domain_start(host);
  return start ? std::string(host.substr(*start)) : std::string("(none)");
}

TEST(PublicSuffixTable, PlainWildcardAndExceptionRules) {
  const PublicSuffixTable table = PublicSuffixTable::from_list_text(
      "// a comment\n\ncom\nco.uk\n*.ck\n!www.ck\n*.kawasaki.jp\n!city.kawasaki.jp\n"
      "github.io  trailing words\n\xe5\x85\xac\xe5\x8f\xb8.cn\r\ns3.cloud.example\n");
  EXPECT_EQ(table.rule_count(), 9u);
  const struct {
    const char* host;
    const char* registrable;
  } cases[] = {
      {"com", "(none)"},
      {"example.com", "example.com"},
      {"a.b.example.com", "example.com"},
      {"co.uk", "(none)"},
      {"news.example.co.uk", "example.co.uk"},
      {"b.ck", "(none)"},
      {"a.b.ck", "a.b.ck"},
      {"www.ck", "www.ck"},
      {"a.www.ck", "www.ck"},
      {"kawasaki.jp", "(none)"},
      {"x.kawasaki.jp", "(none)"},
      {"city.kawasaki.jp", "city.kawasaki.jp"},
      {"a.city.kawasaki.jp", "city.kawasaki.jp"},
      {"a.github.io", "a.github.io"},
      {"foo.bar.unlisted", "bar.unlisted"},
      {"unlisted", "(none)"},
      {"shop.xn--55qx5d.cn", "shop.xn--55qx5d.cn"},
      {"xn--55qx5d.cn", "(none)"},
      // A rule whose parents are no rules.
      {"s3.cloud.example", "(none)"},
      {"b.s3.cloud.example", "b.s3.cloud.example"},
      {"a.b.s3.cloud.example", "b.s3.cloud.example"},
      {"cloud.example", "cloud.example"},
      {"x.cloud.example", "cloud.example"},
      // Empty labels name no rule.
      {".com", "(none)"},
      {"a..com", "(none)"},
      {"..", "(none)"},
  };
  for (const auto& c : cases) EXPECT_EQ(registrable(table, c.host), c.registrable) << c.host;
}

// The system's table answers as the suffix library does over the same list.
TEST(PublicSuffixTable, SystemTableAgreesWithTheSuffixLibrary) {
  const PublicSuffixTable* table = PublicSuffixTable::system();
  if (table == nullptr) GTEST_SKIP() << "no public-suffix list file on this machine";
  const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> loaded(psl_latest(nullptr), &psl_free);
  const psl_ctx_t* library = loaded.get();
  ASSERT_NE(library, nullptr);
  const char* hosts[] = {
      "com", "example.com", "www.example.com", "a.b.c.example.com", "co.uk", "bbc.co.uk",
      "news.bbc.co.uk", "ck", "b.ck", "a.b.ck", "www.ck", "a.www.ck", "kawasaki.jp", "x.kawasaki.jp",
      "city.kawasaki.jp", "a.city.kawasaki.jp", "s3.amazonaws.com", "x.s3.amazonaws.com",
      "a.b.c.compute.amazonaws.com", "compute.amazonaws.com", "blogspot.com", "x.blogspot.com",
      "github.io", "user.github.io", "a.user.github.io", "foo.bar.unlisted", "bar.unlisted",
      "unlisted", "xn--55qx5d.cn", "shop.xn--55qx5d.cn", "pvt.k12.ma.us", "a.pvt.k12.ma.us",
      "x.y.pvt.k12.ma.us", "1.2.3.4.in-addr.arpa", "appspot.com", "my.appspot.com", "gov.uk",
      "service.gov.uk", "x.service.gov.uk", "sch.uk", "x.sch.uk", "a.x.sch.uk", "cdn.jsdelivr.net",
      "a-b_c.example.org", "123.example", "example.xn--p1ai", "x.example.xn--p1ai",
  };
  for (const char* host : hosts) {
    const char* found = psl_registrable_domain(library, host);
    EXPECT_EQ(registrable(*table, host), found ? found : "(none)") << host;
  }
}

}  // namespace
}  // namespace tessary::filter_engine
