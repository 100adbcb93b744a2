#include <gtest/gtest.h>
#include <libpsl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "public_suffix/public_suffix.h"
#include "public_suffix/public_suffix_list.h"
#include "public_suffix/public_suffix_table.h"
#include "test_support/corpus_hosts.h"

namespace tessary {
namespace {

using PslHandle = std::unique_ptr<psl_ctx_t, decltype(&psl_free)>;

std::string registrable(const PublicSuffixTable& table, std::string_view host) {
  const std::optional<std::size_t> start = table.registrable_domain_start(host);
  return start ? std::string(host.substr(*start)) : std::string("(none)");
}

std::string registrable(const psl_ctx_t* library, const std::string& host) {
  const char* found = psl_registrable_domain(library, host.c_str());
  return found ? found : "(none)";
}

// The longest tail of whole labels that libpsl calls a public suffix (the
// last label when none is).
std::string public_suffix(const psl_ctx_t* library, const std::string& host) {
  for (std::size_t start = 0; start < host.size();) {
    const std::size_t dot = host.find('.', start);
    if (dot == std::string::npos) break;
    if (dot != start && psl_is_public_suffix2(library, host.c_str() + start, PSL_TYPE_ANY) != 0)
      return host.substr(start);
    start = dot + 1;
  }
  const std::size_t dot = host.rfind('.');
  return dot == std::string::npos ? host : host.substr(dot + 1);
}

std::string public_suffix(const PublicSuffixTable& table, std::string_view host) {
  return std::string(host.substr(table.public_suffix_start(host)));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hosts that exercise every rule of a list: the suffix itself, a child and a
// grandchild (a wildcard's children, an exception's subdomains), and the
// child in capitals, which matches no rule.
std::vector<std::string> hosts_from_rules(std::string_view list_text) {
  std::vector<std::string> hosts;
  std::istringstream lines{std::string(list_text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string rule;
    if (!(words >> rule) || rule.starts_with("//")) continue;
    if (rule.starts_with("!")) rule.erase(0, 1);
    if (rule.starts_with("*.")) rule.erase(0, 2);
    bool ascii = true;
    for (char c : rule) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) continue;  // its ASCII form is covered by the IDNA hosts below
    std::string upper = "X." + rule;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::string host : {rule, "x." + rule, "a.x." + rule, upper}) hosts.push_back(std::move(host));
  }
  return hosts;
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

// The table reads a list text as libpsl reads the same file: the same rules
// counted, the same answers, however the lines are laid out.
TEST(PublicSuffixTable, ReadsAListTextAsLibpslDoes) {
  const std::string text =
      "// comment\n"
      "  indented.example\n"
      "\ttabbed.example\t// words after the rule\n"
      "crlf.example\r\n"
      "*.wild.example\n"
      "!keep.wild.example\n"
      "*notalabel.example\n"
      "dup.example\n"
      "dup.example\n"
      "*.ck\n!www.ck\n"
      "\xe5\x85\xac\xe5\x8f\xb8.cn\n"
      "b\xc3\xbc\x63her.example\n"
      "deep.a.b.c.example\n";
  char path[] = "/tmp/public_suffix_table_test_XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
  const PslHandle library(psl_load_file(path), &psl_free);
  ::unlink(path);
  ASSERT_NE(library, nullptr);

  const PublicSuffixTable table = PublicSuffixTable::from_list_text(text);
  const PublicSuffixTable::RuleLines library_lines{
      static_cast<std::size_t>(psl_suffix_count(library.get())),
      static_cast<std::size_t>(psl_suffix_exception_count(library.get())),
      static_cast<std::size_t>(psl_suffix_wildcard_count(library.get()))};
  EXPECT_EQ(table.rule_lines(), library_lines);

  const char* hosts[] = {
      "indented.example", "x.indented.example", "tabbed.example", "x.tabbed.example",
      "crlf.example", "x.crlf.example", "wild.example", "x.wild.example", "a.x.wild.example",
      "keep.wild.example", "a.keep.wild.example", "notalabel.example", "x.notalabel.example",
      "*notalabel.example", "dup.example", "x.dup.example", "b.ck", "a.b.ck", "www.ck",
      "a.www.ck", "*.ck", "x.*.ck", "xn--55qx5d.cn", "shop.xn--55qx5d.cn",
      "xn--bcher-kva.example", "a.xn--bcher-kva.example", "c.example", "b.c.example",
      "a.b.c.example", "deep.a.b.c.example", "x.deep.a.b.c.example", "X.DUP.example",
      "x.Wild.example", "unlisted", "a.unlisted", "%.ck", "a b.ck",
  };
  for (const std::string host : hosts) {
    EXPECT_EQ(public_suffix(table, host), public_suffix(library.get(), host)) << host;
    EXPECT_EQ(registrable(table, host), registrable(library.get(), host)) << host;
  }
}

// The process's table answers as libpsl did with the list it chose on its
// own before the table was shared (the newest the system has), for every
// rule of the list and for every host of the benchmark corpus when it is
// beside the project.
TEST(PublicSuffixTable, SystemTableAgreesWithTheSuffixLibrary) {
  if (public_suffix_list_file() == nullptr) GTEST_SKIP() << "the list is libpsl's built-in copy";
  const PublicSuffixTable* table = PublicSuffixTable::system();
  ASSERT_NE(table, nullptr);
  const PslHandle latest(psl_latest(nullptr), &psl_free);
  ASSERT_NE(latest, nullptr);

  std::vector<std::string> hosts = {
      "com", "example.com", "www.example.com", "a.b.c.example.com", "co.uk", "bbc.co.uk",
      "news.bbc.co.uk", "ck", "b.ck", "a.b.ck", "www.ck", "a.www.ck", "kawasaki.jp",
      "x.kawasaki.jp", "city.kawasaki.jp", "a.city.kawasaki.jp", "s3.amazonaws.com",
      "x.s3.amazonaws.com", "a.b.c.compute.amazonaws.com", "compute.amazonaws.com",
      "blogspot.com", "x.blogspot.com", "github.io", "user.github.io", "a.user.github.io",
      "foo.bar.unlisted", "bar.unlisted", "unlisted", "xn--55qx5d.cn", "shop.xn--55qx5d.cn",
      "pvt.k12.ma.us", "a.pvt.k12.ma.us", "x.y.pvt.k12.ma.us", "1.2.3.4.in-addr.arpa",
      "appspot.com", "my.appspot.com", "gov.uk", "service.gov.uk", "x.service.gov.uk", "sch.uk",
      "x.sch.uk", "a.x.sch.uk", "cdn.jsdelivr.net", "a-b_c.example.org", "123.example",
      "example.xn--p1ai", "x.example.xn--p1ai", "192.168.1.1", "1.2.3.4", "WWW.EXAMPLE.COM",
      "Example.Co.Uk", "x.Blogspot.com", "*.ck", "!www.ck", "x.*.ck",
  };
  for (std::string& host : hosts_from_rules(read_file(public_suffix_list_file())))
    hosts.push_back(std::move(host));
  for (std::string& host : testing::benchmark_corpus_hosts()) hosts.push_back(std::move(host));

  for (const std::string& host : hosts) {
    EXPECT_EQ(public_suffix(*table, host), public_suffix(latest.get(), host)) << host;
    EXPECT_EQ(registrable(*table, host), registrable(latest.get(), host)) << host;
  }
}

// The registrable domains of domain names, as the filter engine asks for
// them (small letters, no empty label, no final dot).
TEST(PublicSuffixDecision, RegistrableDomainsOfDomainNames) {
  const struct {
    const char* name;
    const char* registrable;
  } cases[] = {
      {"example.com", "example.com"},       {"www.example.com", "example.com"},
      {"news.bbc.co.uk", "bbc.co.uk"},      {"co.uk", "(none)"},
      {"com", "(none)"},                    {"localhost", "(none)"},
      {"a.b.ck", "a.b.ck"},                 {"b.ck", "(none)"},
      {"x.www.ck", "www.ck"},               {"a.city.kawasaki.jp", "city.kawasaki.jp"},
      {"user.github.io", "user.github.io"}, {"a.b.unlisted", "b.unlisted"},
      {"shop.xn--55qx5d.cn", "shop.xn--55qx5d.cn"},
  };
  for (const auto& c : cases) {
    const std::string_view name = c.name;
    const std::optional<std::size_t> start = registrable_domain_start(name);
    EXPECT_EQ(start ? std::string(name.substr(*start)) : "(none)", c.registrable) << c.name;
  }
}

// Where the table is not there, the engine's names are looked up through
// libpsl tail by tail; for every name the engine can ask about that gives
// what libpsl's own registrable-domain lookup gives.
TEST(PublicSuffixDecision, LibpslTailByTailAsLibpslsRegistrableDomain) {
  const psl_ctx_t* list = public_suffix_list();
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names = {"com", "example.com", "a.b.ck", "b.ck", "a.www.ck", "x.kawasaki.jp",
                                    "a.city.kawasaki.jp", "a.b.unlisted", "user.github.io"};
  if (const char* file = public_suffix_list_file()) {
    for (std::string& host : hosts_from_rules(read_file(file))) names.push_back(std::move(host));
  }
  for (std::string& host : testing::benchmark_corpus_hosts()) names.push_back(std::move(host));
  for (const std::string& name : names) {
    // Only domain names in small letters reach the lookup.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '.' ||
        name.back() == '.' || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_.") !=
                                  std::string::npos)
      continue;
    const std::size_t suffix = library_public_suffix_start(name);
    std::string by_tails = "(none)";
    if (suffix >= 2) {
      const std::size_t dot = name.rfind('.', suffix - 2);
      by_tails = name.substr(dot == std::string::npos ? 0 : dot + 1);
    }
    EXPECT_EQ(by_tails, registrable(list, name)) << name;
    EXPECT_EQ(suffix, public_suffix_start(name)) << name;
  }
}

}  // namespace
}  // namespace tessary
