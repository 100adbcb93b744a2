// One address has many written forms: a default or empty port, "." and
// ".." segments (also spelled with "%2e"), backslashes for slashes, and an
// IPv4 address as the IPv4-mapped IPv6 address that stands for it. Over the
// requests of the shared corpus and EasyList and EasyPrivacy, every such
// form of a request gets the verdict of the address it is read as (its
// serialization, the IPv4 address), so that no spelling escapes a rule or
// falls under one that its address does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "common/url_host.h"
#include "test_support/corpus_requests.h"
#include "url/url.h"

namespace tessary::blocking {
namespace {

// The corpus lists as list management takes a subscription; empty when
// the corpus is not beside the project.
std::vector<FilterList> corpus_lists() {
  std::vector<FilterList> lists;
  for (const char* name : {"easylist.txt", "easyprivacy.txt"}) {
    FilterList list;
    list.kind = FilterListKind::Subscription;
    list.id = name;
    list.qualified_id = std::string("subscription:") + name;
    list.text = testing::benchmark_corpus_list(name);
    if (list.text.empty()) return {};
    lists.push_back(std::move(list));
  }
  return lists;
}

// The corpus lists and `custom_rules` compiled into an engine; nothing
// when the corpus is not beside the project.
std::optional<BlockingEngine> engine_of_corpus_lists(const std::vector<std::string>& custom_rules) {
  const std::vector<FilterList> lists = corpus_lists();
  if (lists.empty()) return std::nullopt;
  Result<BlockingEngine> built = build_filter_engine(lists, custom_rules, {});
  if (!built.ok()) std::abort();
  return std::move(built).value();
}

// The corpus lists alone, compiled once; null when the corpus is not
// beside the project.
const filter_engine::FilterEngine* corpus_engine() {
  static const BlockingEngine* const engine = []() -> const BlockingEngine* {
    std::optional<BlockingEngine> built = engine_of_corpus_lists({});
    return built ? new BlockingEngine(std::move(*built)) : nullptr;
  }();
  return engine == nullptr ? nullptr : &engine->engine;
}

// A verdict, or nothing for an address the engine refuses.
using Verdict = std::optional<ClassifyResult>;

Verdict verdict_of(const filter_engine::FilterEngine& engine, std::string_view url,
                   const testing::CorpusRequest& request) {
  Result<ClassifyResult> result =
      classify_request(engine, url, request.first_party, request.request_type, "GET");
  if (!result.ok()) return std::nullopt;
  return std::move(result).value();
}

std::string describe(const Verdict& v) {
  if (!v) return "refused";
  std::string out = v->blocked ? "blocked" : "not blocked";
  if (v->exception) out += ", exception";
  if (v->important) out += ", important";
  return out + " by " + v->matched_rule.value_or("no rule");
}

// An address of a special scheme cut into its parts: everything up to the
// end of the host, the path, and the query and fragment.
struct AddressParts {
  std::string_view head;
  std::string_view default_port;
  std::string_view path;
  std::string_view rest;
};

std::optional<AddressParts> parts_of(std::string_view url) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDefaultPorts = {
      {{"http://", "80"}, {"https://", "443"}, {"ws://", "80"}, {"wss://", "443"}, {"ftp://", "21"}}};
  for (const auto& [prefix, port] : kDefaultPorts) {
    if (!url.starts_with(prefix)) continue;
    const std::size_t path = url.find('/', prefix.size());
    if (path == std::string_view::npos) return std::nullopt;
    const std::size_t rest = std::min(url.find_first_of("?#", path), url.size());
    return AddressParts{url.substr(0, path), port, url.substr(path, rest - path), url.substr(rest)};
  }
  return std::nullopt;
}

std::string with_backslashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// The path with its first segment taken back by a ".." right after it
// ("/pagead/x.js" as "/pagead/../x.js"), or the path itself when it has
// one segment only.
std::string with_first_segment_undone(std::string_view path) {
  const std::size_t second = path.find('/', 1);
  if (second == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, second)) + "/.." + std::string(path.substr(second));
}

// The written forms of one serialized address: a default and an empty
// port, dot segments in each spelling before the path and one that undoes
// its first segment, backslashes, and these combined.
std::vector<std::string> written_forms(const AddressParts& a) {
  const std::string head(a.head);
  const std::string path(a.path);
  const std::string rest(a.rest);
  const std::string default_port = ":" + std::string(a.default_port);
  return {
      head + default_port + path + rest,
      head + ":" + path + rest,
      head + "/." + path + rest,
      head + "/%2e" + path + rest,
      head + "/%2E" + path + rest,
      head + "/x/.." + path + rest,
      head + "/x/%2e%2E" + path + rest,
      head + "/x/.%2e" + path + rest,
      head + "/x/%2E." + path + rest,
      head + with_first_segment_undone(path) + rest,
      head + with_backslashes(path) + rest,
      head + default_port + "\\x\\%2e%2e" + with_backslashes(path) + rest,
      head + ":\\." + with_backslashes(with_first_segment_undone(path)) + rest,
      head + default_port + "/./x/../" + path.substr(1) + "/." + rest,
  };
}

// Every fourth request of the corpus: enough to hold thousands of blocked
// requests and their forms, and quick under the sanitizers.
constexpr std::size_t kSampleStride = 4;

TEST(ClassifyRequest, WrittenFormsOfCorpusAddressesGetTheVerdictOfTheirSerialization) {
  const filter_engine::FilterEngine* engine = corpus_engine();
  const std::vector<testing::CorpusRequest> corpus = testing::benchmark_corpus_requests();
  if (engine == nullptr || corpus.empty()) GTEST_SKIP() << "the shared benchmark corpus is not there";

  std::size_t requests = 0;
  std::size_t requests_changed = 0;
  std::size_t forms = 0;
  std::size_t changed = 0;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < corpus.size(); i += kSampleStride) {
    const testing::CorpusRequest& request = corpus[i];
    const std::optional<AddressParts> parts = parts_of(request.url);
    if (!parts) continue;
    const Verdict as_given = verdict_of(*engine, request.url, request);
    const std::size_t changed_before = changed;
    for (const std::string& form : written_forms(*parts)) {
      auto serialized = url::Url::parse(form);
      ASSERT_TRUE(serialized.ok()) << form;
      const std::string_view href = serialized->href();
      const Verdict expected = href == request.url ? as_given : verdict_of(*engine, href, request);
      const Verdict got = verdict_of(*engine, form, request);
      ++forms;
      if (got == expected) continue;
      ++changed;
      if (shown++ < 10)
        ADD_FAILURE() << form << " (" << request.request_type << ", from " << request.first_party
                      << "): " << describe(got) << ", while " << href << " is " << describe(expected);
    }
    ++requests;
    if (changed > changed_before) ++requests_changed;
  }
  EXPECT_EQ(changed, 0u) << changed << " of " << forms << " written forms (of " << requests_changed
                         << " of " << requests << " requests) changed their verdict";
  EXPECT_GT(forms, 100000u);
}

// Where the host of an address of the corpus stands (after "://", up to
// the path, query or fragment: the corpus has no user information or
// ports), or nothing for a text without one.
std::optional<std::pair<std::size_t, std::size_t>> host_range(std::string_view url) {
  const std::size_t start = url.find("://");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = std::min(url.find_first_of("/?#", start + 3), url.size());
  return std::make_pair(start + 3, end);
}

std::string with_host(std::string_view url, std::string_view host) {
  const auto range = host_range(url);
  if (!range) return std::string(url);
  return std::string(url.substr(0, range->first)) + std::string(host) + std::string(url.substr(range->second));
}

// The IPv4-mapped address of `a`, in the spellings a page may write it in.
std::array<std::string, 4> mapped_spellings(std::uint32_t a) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x:%x", a >> 16, a & 0xFFFF);
  char upper_hex[16];
  std::snprintf(upper_hex, sizeof upper_hex, "%X:%X", a >> 16, a & 0xFFFF);
  return {"[::ffff:" + serialize_ipv4(a) + "]", "[::ffff:" + std::string(hex) + "]",
          "[0:0:0:0:0:FFFF:" + serialize_ipv4(a) + "]", "[::FFFF:" + std::string(upper_hex) + "]"};
}

// The corpus at IP addresses: each host of its requests and pages at an
// address of its own (from 198.18.0.0/15), in order of first appearance.
struct IpCorpus {
  std::unordered_map<std::string, std::uint32_t> address_of_host;
  std::vector<std::uint32_t> addresses;

  std::uint32_t address_of(std::string_view url) {
    const auto range = host_range(url);
    const std::string host = range ? std::string(url.substr(range->first, range->second - range->first)) : "";
    const auto [it, added] = address_of_host.try_emplace(host, 0);
    if (added) {
      it->second = 0xC6120001u + static_cast<std::uint32_t>(addresses.size());
      addresses.push_back(it->second);
    }
    return it->second;
  }
};

// Rules that name the addresses, beside the corpus lists, one kind for
// each address in turn: by host (every other such address with an
// exception for its own site's requests), by host for other sites' pages
// only, by host and path, by the whole address, and by page.
std::vector<std::string> rules_naming(const std::vector<std::uint32_t>& addresses) {
  std::vector<std::string> rules;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string a = serialize_ipv4(addresses[i]);
    switch (i % 5) {
      case 0:
        rules.push_back("||" + a + "^");
        if (i % 10 == 0) rules.push_back("@@||" + a + "^$~third-party");
        break;
      case 1: rules.push_back("||" + a + "^$third-party"); break;
      case 2: rules.push_back("||" + a + "/api/"); break;
      case 3: rules.push_back("|https://" + a + "/images/"); break;
      case 4: rules.push_back("/assets/$domain=" + a); break;
    }
  }
  return rules;
}

// The requests of the corpus moved to IP addresses, and rules that name
// those addresses beside EasyList and EasyPrivacy. A browser that opens an
// IPv4-mapped address connects to the IPv4 address it stands for: every
// spelling of the mapped address of the request's host, of its page's host,
// and of both, gets the verdict of the dotted addresses, whether by a rule
// that names the address, a party or the path. An IPv6 address that holds
// the IPv4 address otherwise (NAT64) reaches another server, and no rule
// that names the address meets it.
TEST(ClassifyRequest, MappedFormsOfIpAddressesGetTheVerdictOfTheAddress) {
  std::vector<testing::CorpusRequest> corpus = testing::benchmark_corpus_requests();
  if (corpus.empty() || corpus_lists().empty()) GTEST_SKIP() << "the shared benchmark corpus is not there";
  IpCorpus ip;
  struct Moved {
    const testing::CorpusRequest* request;
    std::uint32_t url_address;
    std::uint32_t page_address;
  };
  std::vector<Moved> moved;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const std::uint32_t url_address = ip.address_of(corpus[i].url);
    const std::uint32_t page_address = ip.address_of(corpus[i].first_party);
    if (i % kSampleStride == 0) moved.push_back({&corpus[i], url_address, page_address});
  }
  const std::optional<BlockingEngine> built = engine_of_corpus_lists(rules_naming(ip.addresses));
  ASSERT_TRUE(built.has_value());
  const filter_engine::FilterEngine& engine = built->engine;

  std::size_t forms = 0;
  std::size_t changed = 0;
  std::size_t blocked = 0;
  std::size_t excepted = 0;
  std::size_t by_address = 0;
  std::size_t shown = 0;
  for (const Moved& m : moved) {
    const std::string url = with_host(m.request->url, serialize_ipv4(m.url_address));
    const std::string page = with_host(m.request->first_party, serialize_ipv4(m.page_address));
    const auto verdict = [&](const std::string& u, const std::string& p) {
      Result<ClassifyResult> result = classify_request(engine, u, p, m.request->request_type, "GET");
      return result.ok() ? Verdict(std::move(result).value()) : std::nullopt;
    };
    const Verdict expected = verdict(url, page);
    ASSERT_TRUE(expected.has_value()) << url;
    blocked += expected->blocked;
    excepted += expected->exception;

    const std::array<std::string, 4> url_forms = mapped_spellings(m.url_address);
    const std::array<std::string, 4> page_forms = mapped_spellings(m.page_address);
    for (std::size_t k = 0; k < url_forms.size(); ++k) {
      const std::pair<std::string, std::string> written[] = {
          {with_host(url, url_forms[k]), page},
          {url, with_host(page, page_forms[k])},
          {with_host(url, url_forms[k]), with_host(page, page_forms[(k + 1) % page_forms.size()])},
      };
      for (const auto& [u, p] : written) {
        ++forms;
        const Verdict got = verdict(u, p);
        if (got == expected) continue;
        ++changed;
        if (shown++ < 10)
          ADD_FAILURE() << u << " (" << m.request->request_type << ", from " << p << "): " << describe(got)
                        << ", while " << url << " from " << page << " is " << describe(expected);
      }
    }

    // A rule that names the request's address does not meet its NAT64 form.
    const std::string address = serialize_ipv4(m.url_address);
    const bool names_address = expected->matched_rule &&
                               (expected->matched_rule->find(address + "^") != std::string::npos ||
                                expected->matched_rule->find(address + "/") != std::string::npos);
    if (!names_address) continue;
    ++by_address;
    const Verdict nat64 = verdict(with_host(url, "[64:ff9b::" + address + "]"), page);
    ASSERT_TRUE(nat64.has_value());
    EXPECT_NE(nat64->matched_rule, expected->matched_rule) << url << " from " << page;
  }
  EXPECT_EQ(changed, 0u) << changed << " of " << forms << " mapped forms changed their verdict";
  EXPECT_GT(forms, 100000u);
  // The verdicts compared are not all alike: rules of the lists and rules
  // that name the addresses block, and exceptions for a site's own
  // requests let some through.
  EXPECT_GT(blocked, 1000u);
  EXPECT_GT(excepted, 100u);
  EXPECT_GT(by_address, 1000u);
}

}  // namespace
}  // namespace tessary::blocking
