/*
 * Tests how the filter engine judges network requests: which blocking rule, exception, important
 * flag, redirect or rewritten address each request gets. Most tests fill a table of cases, and
 * each case builds a fresh one-list engine with engine_of and checks one request made by
 * request_of. The verdict is read through check, which passes the already-matched and
 * force-exception switches. Other tests loop over every written form of a host or address,
 * substituting each form for "@" with spelled, and require one verdict across all of them. The
 * last group covers the blocker directly: important and exception order, tags, redirect resources
 * and query-parameter removal.
 */
#include <gtest/gtest.h>

#include <span>

#include "common/base64.h"
#include "engine_test_support.h"

namespace tessary::filter_engine {
namespace {

using testing::engine_of;
using Strings = std::vector<std::string>;

using enum RequestType;

Request request_of(std::string_view url, std::string_view source = "https://page.example/",
                   RequestType type = Script, RequestMethod method = RequestMethod::Get) {
  auto made = Request::create(url, source, type, method);
  // A request that fails to parse is recorded as a non-fatal test failure naming the URL, so the
  // failing case shows up in the output.
  if (!made.ok()) ADD_FAILURE() << "request did not parse: " << url;
  return std::move(made).value();
}

// Wraps check_request. With already_matched set, the Blocker test shows a matched filter reported
// without details while exceptions are still checked. With force_exceptions set, exceptions are
// looked up even when no blocking filter matched.
CheckResult check(const FilterEngine& engine, const Request& request, bool already_matched = false,
                  bool force_exceptions = false) {
  return engine.check_request(request,
                              {.already_matched = already_matched, .force_check_exceptions = force_exceptions});
}

std::string blocking_rule(const CheckResult& r) {
  if (!r.filter.matched) return "<none>";
  return r.filter.details ? r.filter.details->rule_text : "<no details>";
}

// Which rule of a one-list engine blocks each request.
struct MatchCase {
  // The list loaded into the engine; its last rule labels the trace, so it must not be empty.
  Strings rules;
  const char* url;
  // An empty string gives a request with no page address, which fails a positive "domain=" option
  // and passes a negated one in the cases below.
  const char* source;
  RequestType type;
  // For a fused match, the expected text is the fused rule text, not a single rule.
  const char* expected;  // rule text, or "<none>"
  RequestMethod method = RequestMethod::Get;
};

// Runs each case against its own engine, so no case sees another's rules or enabled tags.
void expect_verdicts(std::span<const MatchCase> cases) {
  for (const MatchCase& c : cases) {
    // The trace labels any failed expectation with the rule, URL and page, so a table failure
    // names its row.
    SCOPED_TRACE(c.rules.back() + " vs " + c.url + " from " + c.source);
    FilterEngine engine = engine_of(c.rules);
    const CheckResult r = check(engine, request_of(c.url, c.source, c.type, c.method));
    EXPECT_EQ(blocking_rule(r), c.expected);
  }
}

// Covers the basic gates one rule at a time: "||" host anchors, "^" separators, "|" start and end
// anchors, "*" wildcards, regex rules, request type, party, scheme, method and "domain=" options.
TEST(NetworkMatching, GatesAndPatterns) {
  // Example: "||tracker.example^" meets "a.b.tracker.example" because the anchor matches at a
  // label boundary, but not "nottracker.example" (inside a label) or "tracker.example.org" (no
  // separator after the host).
  const MatchCase cases[] = {
      // Hostname anchors: equal host, subdomains, not part of a label.
      {{"||tracker.example^"}, "https://tracker.example/p", "", Script, "||tracker.example^"},
      {{"||tracker.example^"}, "https://a.b.tracker.example/p", "", Script, "||tracker.example^"},
      {{"||tracker.example^"}, "https://nottracker.example/p", "", Script, "<none>"},
      {{"||tracker.example^"}, "https://tracker.example.org/p", "", Script, "<none>"},
      {{"||tracker.example^"}, "https://tracker.examples.org/p", "", Script, "<none>"},
      {{"||tracker.example^"}, "https://TRACKER.example/p", "", Script, "||tracker.example^"},
      // Host and path, with and without a final separator.
      {{"||cdn.example/px/"}, "https://cdn.example/px/1.gif", "", Image, "||cdn.example/px/"},
      {{"||cdn.example/px/"}, "https://cdn.example/other/px/", "", Image, "<none>"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collect?v=1", "", Ping, "||cdn.example/collect^"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collector", "", Ping, "<none>"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collect", "", Ping, "||cdn.example/collect^"},
      // Plain fragments and anchors.
      {{"/coinminer.js"}, "https://x.example/lib/coinminer.js?v=2", "", Script, "/coinminer.js"},
      {{"|https://x.example/a|"}, "https://x.example/a", "", Script, "|https://x.example/a|"},
      {{"|https://x.example/a|"}, "https://x.example/ab", "", Script, "<none>"},
      {{"|https://x.example/"}, "https://x.example/any", "", Script, "|https://x.example/"},
      {{"banner.gif|"}, "https://x.example/banner.gif", "", Image, "banner.gif|"},
      {{"/ads/*/track"}, "https://x.example/ads/v2/track", "", Image, "/ads/*/track"},
      {{"/ads[0-9]+\\.example\\//"}, "https://x.example/?ads42.example/", "", Image,
       "/ads[0-9]+\\.example\\//"},
      {{"/^ads[0-9]+\\.example\\//"}, "https://x.example/?ads42.example/", "", Image, "<none>"},
      // Request types: a document is matched only by document filters.
      {{"||tracker.example/x"}, "https://tracker.example/x", "", Document, "<none>"},
      {{"||tracker.example^"}, "https://tracker.example/x", "", Document, "||tracker.example^"},
      {{"||tracker.example/x$image"}, "https://tracker.example/x", "", Script, "<none>"},
      // Party.
      {{"||tracker.example^$third-party"}, "https://tracker.example/x", "https://tracker.example/",
       Script, "<none>"},
      {{"||tracker.example^$third-party"}, "https://tracker.example/x", "https://news.example/",
       Script, "||tracker.example^$third-party"},
      {{"||tracker.example^$first-party"}, "https://tracker.example/x", "https://news.example/",
       Script, "<none>"},
      // Scheme-only rules.
      {{"|http://$image"}, "http://x.example/a.png", "", Image, "|http://$image"},
      {{"|http://$image"}, "https://x.example/a.png", "", Image, "<none>"},
      // Methods: the empty method fails a method-restricted filter.
      {{"||x.example/api$method=get"}, "https://x.example/api", "", XmlHttpRequest,
       "||x.example/api$method=get"},
      {{"||x.example/api$method=get"}, "https://x.example/api", "", XmlHttpRequest, "<none>",
       RequestMethod::Empty},
      {{"||x.example/api$method=get"}, "https://x.example/api", "", XmlHttpRequest, "<none>",
       RequestMethod::Post},
      // Domain options.
      {{"/px.gif$domain=news.example"}, "https://t.example/px.gif", "https://www.news.example/", Image,
       "/px.gif$domain=news.example"},
      {{"/px.gif$domain=news.example"}, "https://t.example/px.gif", "", Image, "<none>"},
      {{"/px.gif$domain=~news.example"}, "https://t.example/px.gif", "https://news.example/", Image,
       "<none>"},
      {{"/px.gif$domain=~news.example"}, "https://t.example/px.gif", "", Image,
       "/px.gif$domain=~news.example"},
      // A token-less filter is a candidate for every request.
      {{"/ab"}, "https://x.example/ab", "", Image, "/ab"},
  };
  // A document request only meets a host-only rule such as "||tracker.example^"; a rule with a
  // path, like "||tracker.example/x", skips documents.
  expect_verdicts(cases);
}

// Host names in requests, pages and "domain=" options are compared without letter case; only
// "match-case" keeps the case of the path.
TEST(NetworkMatching, HostNamesIgnoreLetterCase) {
  const MatchCase cases[] = {
      {{"||doubleclick.net^"}, "https://DoubleClick.NET/x", "", Script, "||doubleclick.net^"},
      {{"/px.gif$domain=publisher.com"}, "https://t.example/px.gif", "https://WWW.Publisher.COM/",
       Image, "/px.gif$domain=publisher.com"},
      {{"/px.gif$domain=Publisher.COM"}, "https://t.example/px.gif", "https://www.publisher.com/",
       Image, "/px.gif$domain=Publisher.COM"},
      {{"/px.gif$domain=~publisher.com"}, "https://t.example/px.gif", "https://Publisher.com/",
       Image, "<none>"},
      // The party compares registrable domains without case.
      {{"||cdn.example^$third-party"}, "https://CDN.Example/a", "https://www.cdn.example/", Script, "<none>"},
      // The path keeps its case for "match-case".
      {{"/\\/Px\\.gif/$match-case"}, "https://CDN.example/Px.gif", "", Image, "/\\/Px\\.gif/$match-case"},
      {{"/\\/Px\\.gif/$match-case"}, "https://cdn.example/px.gif", "", Image, "<none>"},
  };
  expect_verdicts(cases);
}

// Regex rules keep their escape classes (\W, \d, \D) and match without case unless "match-case" is
// given.
TEST(NetworkMatching, RegexRulesKeepTheirMeaning) {
  const MatchCase cases[] = {
      {{"/\\/track\\W\\d+/"}, "https://x.example/track/42", "", Image, "/\\/track\\W\\d+/"},
      {{"/\\/track\\W\\d+/"}, "https://x.example/tracka42", "", Image, "<none>"},
      {{"/\\/track\\D/"}, "https://x.example/track/", "", Image, "/\\/track\\D/"},
      {{"/\\/track\\D/"}, "https://x.example/track4", "", Image, "<none>"},
      // Without "match-case" letters match in either case.
      {{"/\\/Track\\/[0-9]+/"}, "https://x.example/TRACK/42", "", Image, "/\\/Track\\/[0-9]+/"},
      {{"/\\/Track\\/[0-9]+/$match-case"}, "https://x.example/track/42", "", Image, "<none>"},
      {{"/\\/Track\\/[0-9]+/$match-case"}, "https://x.example/Track/42", "", Image,
       "/\\/Track\\/[0-9]+/$match-case"},
  };
  expect_verdicts(cases);
}

TEST(NetworkMatching, HostRulesWithAPort) {
  const MatchCase cases[] = {
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com:8080/counter.php?x=1", "", Script,
       "||etwun.com:8080/counter.php?"},
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com/counter.php?x=1", "", Script, "<none>"},
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com:80800/counter.php?x=1", "", Script, "<none>"},
      {{"||etwun.com:8080/counter.php?"}, "http://www.etwun.com:8080/counter.php?x=1", "", Script,
       "||etwun.com:8080/counter.php?"},
      {{"||etwun.com:8080^"}, "http://etwun.com:8080/x", "", Script, "||etwun.com:8080^"},
      {{"||etwun.com:8080^"}, "http://etwun.com:80801/x", "", Script, "<none>"},
      {{"||etwun.com:8080^"}, "http://etwun.com/x", "", Script, "<none>"},
      {{"||etwun.com:8080"}, "http://etwun.com:8080", "", Script, "||etwun.com:8080"},
      {{"||etwun.com:8080"}, "http://etwun.com:80801/x", "", Script, "<none>"},
      {{"||etwun.com:8080/*.php"}, "http://etwun.com:8080/a/b.php", "", Script, "||etwun.com:8080/*.php"},
      {{"||etwun.com:8080/*.php"}, "http://etwun.com:9090/a/b.php", "", Script, "<none>"},
  };
  expect_verdicts(cases);
}

TEST(NetworkMatching, EntityDomains) {
  // "publisher.*" stands for the name under any public suffix: it meets "publisher.de" and
  // "publisher.co.uk" but not "publisher.evil.com", where "evil.com" is the suffix part, and not
  // "notpublisher.de".
  const char* positive = "/px.gif$domain=publisher.*";
  const char* negated = "/px.gif$domain=~publisher.*";
  const MatchCase cases[] = {
      {{positive}, "https://t.example/px.gif", "https://www.publisher.de/", Image, positive},
      {{positive}, "https://t.example/px.gif", "https://publisher.co.uk/", Image, positive},
      {{positive}, "https://t.example/px.gif", "https://Publisher.COM/", Image, positive},
      {{positive}, "https://t.example/px.gif", "https://publisher.evil.com/", Image, "<none>"},
      {{positive}, "https://t.example/px.gif", "https://notpublisher.de/", Image, "<none>"},
      {{positive}, "https://t.example/px.gif", "", Image, "<none>"},
      {{"/px.gif$domain=shop.publisher.*"}, "https://t.example/px.gif", "https://a.shop.publisher.fr/",
       Image, "/px.gif$domain=shop.publisher.*"},
      {{"/px.gif$domain=shop.publisher.*"}, "https://t.example/px.gif", "https://publisher.fr/", Image,
       "<none>"},
      {{negated}, "https://t.example/px.gif", "https://www.publisher.de/", Image, "<none>"},
      {{negated}, "https://t.example/px.gif", "https://publisher.co.uk/", Image, "<none>"},
      {{negated}, "https://t.example/px.gif", "https://publisher.evil.com/", Image, negated},
      {{negated}, "https://t.example/px.gif", "https://news.example/", Image, negated},
  };
  expect_verdicts(cases);
}

// A "||" host may match at any label boundary in the request host, not only at the first
// occurrence: in "loadhost.com.adhost.com" the first "adhost.com" is inside a label, and the later
// one matches.
TEST(NetworkMatching, EveryOccurrenceOfTheFilterHost) {
  const MatchCase cases[] = {
      {{"||adhost.com^"}, "https://loadhost.com.adhost.com/x", "", Script, "||adhost.com^"},
      {{"||adhost.com/x"}, "https://loadhost.com.adhost.com/x", "", Script, "||adhost.com/x"},
      {{"||adhost.com/x"}, "https://adhost.com.adhost.com/x", "", Script, "||adhost.com/x"},
      {{"||adhost.com^*/x"}, "https://loadhost.com.adhost.com/a/x", "", Script, "||adhost.com^*/x"},
      {{"||adhost.com^"}, "https://notadhost.com/x", "", Script, "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.evil.org/x", "", Script, "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.notadhost.com/x", "", Script, "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.adhost.com./x", "", Script, "||adhost.com^"},
      {{"||adhost.com/x"}, "https://adhost.com.evil.org/x", "", Script, "<none>"},
  };
  expect_verdicts(cases);
}

// Tabs and line breaks in a request address or its page's address, which
// count as not there, hide neither from the rules that name them.
TEST(NetworkMatching, TabsAndNewlinesHideNoAddress) {
  // Each case puts a tab, CR or LF inside the scheme, the "//" or the path; the rule must still
  // match as if the character were absent, for the request address and for the page address used
  // by "domain=" and "~third-party".
  const char* site_only = "/px.gif$domain=site.com";
  const char* own_site = "||cdn.site.com^$~third-party";
  const MatchCase cases[] = {
      {{"||evil.com^"}, "http:/\t/evil.com/x.js", "", Script, "||evil.com^"},
      {{"||evil.com^"}, "http:\n//evil.com/x.js", "", Script, "||evil.com^"},
      {{"||evil.com^"}, "https://\r/evil.com/x.js", "", Script, "||evil.com^"},
      {{"||evil.com^"}, "ht\ttp://evil.com/x.js", "", Script, "||evil.com^"},
      {{"||evil.com/x.js|"}, "https://evil.com/x\n.js", "", Script, "||evil.com/x.js|"},
      {{site_only}, "https://t.example/px.gif", "https:/\t/site.com/", Image, site_only},
      {{site_only}, "https://t.example/px.gif", "ht\ttps://www.site.com/", Image, site_only},
      {{own_site}, "https://cdn.site.com/a.js", "https:/\t/site.com/", Script, own_site},
      {{own_site}, "https://cdn.site.com/a.js", "https://\r/www.site.com/", Script, own_site},
      {{own_site}, "https://cdn.site.com/a.js", "https:/\t/other.com/", Script, "<none>"},
  };
  expect_verdicts(cases);
}

// An IP address names the same host in each of its spellings, in a request
// address and in its page's address alike.
TEST(NetworkMatching, IpAddressesInEverySpelling) {
  const char* loopback = "||127.0.0.1^";
  const char* loopback6 = "||[::1]^";
  const char* on_loopback = "/px.gif$domain=127.0.0.1";
  const MatchCase cases[] = {
      {{loopback}, "http://127.0.0.1/", "", Script, loopback},
      {{loopback}, "http://127.1/", "", Script, loopback},
      {{loopback}, "http://2130706433/", "", Script, loopback},
      {{loopback}, "http://0x7f.0.0.1/", "", Script, loopback},
      {{loopback}, "http://0177.0.0.1/", "", Script, loopback},
      {{loopback}, "http://127.0.0.1.:8080/x", "", Script, loopback},
      {{loopback}, "http://%31%32%37.1/", "", Script, loopback},
      {{loopback}, "http://127.0.0.2/", "", Script, "<none>"},
      {{loopback6}, "http://[::1]/", "", Script, loopback6},
      {{loopback6}, "http://[0:0::1]/", "", Script, loopback6},
      {{loopback6}, "http://[::0.0.0.1]/", "", Script, loopback6},
      {{loopback6}, "http://[0:0:0:0:0:0:0:1]:8080/", "", Script, loopback6},
      {{loopback6}, "http://[::2]/", "", Script, "<none>"},
      {{"||[::ffff:7f00:1]^"}, "http://[::ffff:127.0.0.1]/", "", Script, "||[::ffff:7f00:1]^"},
      {{on_loopback}, "https://t.example/px.gif", "http://127.1/", Image, on_loopback},
      {{on_loopback}, "https://t.example/px.gif", "http://0x7f000001/", Image, on_loopback},
      {{"/px.gif$domain=~127.0.0.1"}, "https://t.example/px.gif", "http://127.1/", Image, "<none>"},
      {{"||127.0.0.1^$~third-party"}, "http://127.0.0.1/x", "http://2130706433/", Script,
       "||127.0.0.1^$~third-party"},
      {{"||127.0.0.1^$third-party"}, "http://127.1/x", "http://127.0.0.1/", Script, "<none>"},
  };
  expect_verdicts(cases);
}

// `text` with its "@" replaced by one written form of a host.
std::string spelled(std::string text, std::string_view form) {
  // Replaces only the first "@"; text without one is returned unchanged, so fixed page addresses
  // pass through as written.
  const std::size_t at = text.find('@');
  if (at != std::string::npos) text.replace(at, 1, form);
  return text;
}

// A browser that opens an IPv4-mapped address (::ffff:0:0/96) connects to
// the IPv4 address it stands for. Every spelling of the mapped address, in
// the request and in its page, meets each rule that names the IPv4 address
// (by host, host and port, host and path, the whole address, the page, the
// party) as the dotted address does; so does a rule written with the mapped
// address, in any spelling.
TEST(NetworkMatching, MappedAddressesAreTheirIpv4Address) {
  // Six spellings of one address, crossed with six for the page, give 36 request checks per case.
  const char* forms[] = {"141.98.82.232",      "[::ffff:141.98.82.232]",          "[::ffff:8d62:52e8]",
                         "[::FFFF:8D62:52E8]", "[0:0:0:0:0:ffff:141.98.82.232]", "[0::ffff:141.98.82.232]"};
  // Unlike MatchCase, only the blocked flag is checked, so any rule in the engine may match.
  struct Case {
    const char* rule;
    const char* url;     // "@" stands for a spelling of the address
    const char* source;  // so does "@" here, independently
    RequestType type;
    bool blocked;
  };
  // Port, path and party cases fail as well as pass: a different port (8081), a path not under
  // "/ads/", or a negated "domain=" must not block in any spelling.
  const Case cases[] = {
      {"||141.98.82.232^", "http://@/x.js", "https://page.example/", Script, true},
      {"||141.98.82.232:8080^", "http://@:8080/x.js", "https://page.example/", Script, true},
      {"||141.98.82.232:8080^", "http://@:8081/x.js", "https://page.example/", Script, false},
      {"||141.98.82.232/ads/", "https://@/ads/x.js", "https://page.example/", Script, true},
      {"||141.98.82.232/ads/", "https://@/img/ads/x.js", "https://page.example/", Script, false},
      {"|https://141.98.82.232/ads/x.js|", "https://@/ads/x.js", "https://page.example/", Script, true},
      {"141.98.82.232/ads/", "https://@/ads/x.js", "https://page.example/", Script, true},
      {"/x.js$domain=141.98.82.232", "https://cdn.example/x.js", "http://@/", Script, true},
      {"/x.js$domain=~141.98.82.232", "https://cdn.example/x.js", "http://@/", Script, false},
      {"/x.js$third-party", "http://@/x.js", "http://@/page", Script, false},
      {"/x.js$~third-party", "http://@/x.js", "http://@/page", Script, true},
      {"/x.js$third-party", "http://@/x.js", "http://141.98.82.233/", Script, true},
      {"/x.js$third-party", "https://cdn.example/x.js", "http://@/", Script, true},
      {"||141.98.82.232^$third-party", "http://@/x.js", "https://page.example/", Script, true},
      // Rules written with the mapped address.
      {"||[::ffff:141.98.82.232]^", "http://@/x.js", "https://page.example/", Script, true},
      {"||[::FFFF:8d62:52e8]/ads/", "https://@/ads/x.js", "https://page.example/", Script, true},
      {"||[0:0:0:0:0:ffff:8d62:52e8]:8080^", "http://@:8080/x.js", "https://page.example/", Script, true},
      {"/x.js$domain=[::ffff:8d62:52e8]", "https://cdn.example/x.js", "http://@/", Script, true},
  };
  for (const Case& c : cases) {
    // The engine is built once per rule and reused for all 36 spelling pairs, since checking does
    // not change it.
    FilterEngine engine = engine_of({c.rule});
    for (const char* url_form : forms) {
      for (const char* source_form : forms) {
        const std::string url = spelled(c.url, url_form);
        const std::string source = spelled(c.source, source_form);
        SCOPED_TRACE(std::string(c.rule) + " vs " + url + " from " + source);
        EXPECT_EQ(check(engine, request_of(url, source, c.type)).filter.matched, c.blocked);
      }
    }
  }
}

// A rule names a host in any of its written forms, and a request or page
// at the host in any of its forms meets it: every spelling on the rule
// side, by host, host and port, host and path, "domain=" and negated
// "domain=", gives one verdict against every spelling on the request side.
TEST(NetworkMatching, RuleHostsInEverySpelling) {
  // rule_forms are spellings a list may contain; request_forms are spellings a request or page may
  // carry. The two lists differ, so each rule form is checked against every request form.
  struct Host {
    std::vector<const char*> rule_forms;
    std::vector<const char*> request_forms;
  };
  // Each host row holds equivalent spellings: IPv6 with and without zero compression, letter case
  // and leading zeros, an IPv4-mapped address, internationalized names in punycode, Unicode,
  // fullwidth and ideographic-stop forms, and a plain name with fullwidth letters.
  const Host hosts[] = {
      {{"[::1]", "[0:0::1]", "[0:0:0:0:0:0:0:1]", "[0000::0001]", "[::0.0.0.1]", "[::0:1]"},
       {"[::1]", "[0:0::1]", "[0:0:0:0:0:0:0:1]", "[::0.0.0.1]"}},
      {{"[2001:db8::7]", "[2001:db8:0:0:0:0:0:7]", "[2001:DB8::7]", "[2001:0db8::0007]", "[2001:db8::0.0.0.7]"},
       {"[2001:db8::7]", "[2001:DB8:0:0:0:0:0:7]", "[2001:0db8::7]"}},
      {{"[2001:db8::10]", "[2001:0db8::10]", "[2001:db8:0::0:10]"}, {"[2001:db8::10]", "[2001:db8:0:0:0:0:0:10]"}},
      {{"[fd00::a:0:0:0]", "[fd00:0:0:0:a::]", "[FD00::A:0:0:0]"}, {"[fd00:0:0:0:a::]", "[fd00::a:0:0:0]"}},
      {{"141.98.82.232", "[::ffff:141.98.82.232]", "[::ffff:8d62:52e8]", "[0:0:0:0:0:FFFF:8D62:52E8]"},
       {"141.98.82.232", "[::ffff:141.98.82.232]", "[::ffff:8d62:52e8]"}},
      {{"xn--bcher-kva.de", "bücher.de", "BÜCHER.DE", "bu\u0308cher.de", "ｂücher.de", "bücher。de", "bücher．de",
        "XN--BCHER-KVA.DE"},
       {"xn--bcher-kva.de", "bücher.de", "BÜCHER.de", "ｂüｃher.de", "bücher。de"}},
      {{"news.example", "NEWS.example", "ｎｅｗｓ.example", "news。example", "news｡example", "ＮＥＷＳ．ＥＸＡＭＰＬＥ"},
       {"news.example", "NEWS.EXAMPLE", "ｎｅｗｓ.example", "news。example"}},
  };
  // The "@" in rule, url and source is filled separately. A position with no "@" in one field
  // keeps that field fixed, so its inner loop repeats the same request.
  struct Position {
    const char* rule;    // "@" stands for a spelling of the host
    const char* url;     // "@" stands for a spelling of the host, independently
    const char* source;  // so does "@" here
    bool blocked;
  };
  // "other.example|@" lists two domains separated by "|"; the spelled host must still be found as
  // the second entry.
  const Position positions[] = {
      {"||@^", "http://@/x.js", "https://page.example/", true},
      {"||@^", "http://@:8080/x.js", "https://page.example/", true},
      {"||@:8080^", "http://@:8080/x.js", "https://page.example/", true},
      {"||@:8080^", "http://@:8081/x.js", "https://page.example/", false},
      {"||@/ads/", "https://@/ads/x.js", "https://page.example/", true},
      {"||@/ads/", "https://@/img/x.js", "https://page.example/", false},
      {"/x.js$domain=@", "https://cdn.example/x.js", "http://@/", true},
      {"/x.js$domain=other.example|@", "https://cdn.example/x.js", "http://@/", true},
      {"/x.js$domain=@", "https://cdn.example/x.js", "http://other.example/", false},
      {"/x.js$domain=~@", "https://cdn.example/x.js", "http://@/", false},
      {"/x.js$domain=~@", "https://cdn.example/x.js", "http://other.example/", true},
  };
  // Loop order: one engine per rule spelling, then every pair of request and page spellings. For
  // example, the first host has 6 rule forms and 4 request forms, so 6 × 4 × 4 = 96 checks per
  // position.
  for (const Host& host : hosts) {
    for (const Position& p : positions) {
      for (const char* rule_form : host.rule_forms) {
        const std::string rule = spelled(p.rule, rule_form);
        FilterEngine engine = engine_of({rule});
        for (const char* url_form : host.request_forms) {
          for (const char* source_form : host.request_forms) {
            const std::string url = spelled(p.url, url_form);
            const std::string source = spelled(p.source, source_form);
            SCOPED_TRACE(rule + " vs " + url + " from " + source);
            EXPECT_EQ(check(engine, request_of(url, source)).filter.matched, p.blocked);
          }
        }
      }
    }
  }
}

// Other IPv6 addresses that hold an IPv4 address (IPv4-translated, NAT64,
// IPv4-compatible, and the neighbours of the mapped block) reach other
// servers: no rule that names the IPv4 address meets them, and a page at
// one of them is another site than the IPv4 address.
TEST(NetworkMatching, OtherAddressesThatHoldAnIpv4AddressAreTheirOwn) {
  const char* addresses[] = {"[::ffff:0:141.98.82.232]", "[64:ff9b::141.98.82.232]", "[::141.98.82.232]",
                             "[::1:ffff:141.98.82.232]", "[1::ffff:141.98.82.232]", "[::fffe:8d62:52e8]"};
  for (const char* address : addresses) {
    // url and page live for the whole loop body, so the c_str pointers stored in cases stay valid
    // while expect_verdicts runs.
    const std::string url = std::string("http://") + address + "/ads/x.js";
    const std::string page = std::string("http://") + address + "/";
    // The last two cases expect a match: "$third-party" fires because the engine must see the
    // request and the page as different sites.
    const MatchCase cases[] = {
        {{"||141.98.82.232^"}, url.c_str(), "https://page.example/", Script, "<none>"},
        {{"||141.98.82.232/ads/"}, url.c_str(), "https://page.example/", Script, "<none>"},
        {{"/x.js$domain=141.98.82.232"}, "https://cdn.example/x.js", page.c_str(), Script, "<none>"},
        {{"/x.js$third-party"}, url.c_str(), "http://141.98.82.232/", Script, "/x.js$third-party"},
        {{"/x.js$third-party"}, "http://141.98.82.232/x.js", page.c_str(), Script, "/x.js$third-party"},
    };
    expect_verdicts(cases);
  }
  // Nor is an IPv4-mapped address the IPv6 address its IPv4 address would
  // spell.
  const MatchCase loopback[] = {{{"||[::1]^"}, "http://[::ffff:0.0.0.1]/", "", Script, "<none>"}};
  expect_verdicts(loopback);
}

// A page's host with one final "." is the same site as without it: its
// "domain=" options apply, positive and negated.
TEST(NetworkMatching, PageHostWithAFinalDot) {
  // A page host ending in one "." must satisfy positive, negated and entity "domain=" options as
  // the host without the dot does; the last case shows the dot does not make "cbsnews.com.evil."
  // count as the site.
  const char* on_site = "/px.gif$domain=cbsnews.com";
  const char* off_site = "/px.gif$domain=~cbsnews.com";
  const char* entity = "/px.gif$domain=cbsnews.*";
  const MatchCase cases[] = {
      {{on_site}, "https://t.example/px.gif", "https://www.cbsnews.com./", Image, on_site},
      {{on_site}, "https://t.example/px.gif", "https://cbsnews.com./live", Image, on_site},
      {{"/px.gif$domain=www.cbsnews.com"}, "https://t.example/px.gif", "https://www.cbsnews.com./", Image,
       "/px.gif$domain=www.cbsnews.com"},
      {{off_site}, "https://t.example/px.gif", "https://www.cbsnews.com./", Image, "<none>"},
      {{entity}, "https://t.example/px.gif", "https://www.cbsnews.com./", Image, entity},
      {{on_site}, "https://t.example/px.gif", "https://www.cbsnews.com.evil./", Image, "<none>"},
  };
  expect_verdicts(cases);
  // The exception of a site, as the built-in list has it.
  FilterEngine engine = engine_of(
      {"||imasdk.googleapis.com^", "@@||imasdk.googleapis.com/js/sdkloader/ima3.js$script,domain=cbsnews.com"});
  // The page has a final dot, yet the exception's "domain=cbsnews.com" must still apply.
  const CheckResult r =
      check(engine, request_of("https://imasdk.googleapis.com/js/sdkloader/ima3.js", "https://www.cbsnews.com./"));
  // A plain blocking filter and a matching exception are both reported; the exception does not
  // clear filter.matched.
  EXPECT_TRUE(r.filter.matched);
  EXPECT_TRUE(r.exception.matched);
}

// "$badfilter" removes its rule before token-less rules are fused, wherever it stands in the list;
// the remaining rules fuse, and their match reports the joined text.
TEST(NetworkMatching, BadfilterCancelsBeforeFusion) {
  const MatchCase cases[] = {
      {{"banner", "skyscraper", "banner$badfilter"}, "https://x.example/banner.gif", "", Image, "<none>"},
      {{"banner", "skyscraper", "banner$badfilter"}, "https://x.example/skyscraper.gif", "", Image,
       "skyscraper"},
      {{"banner$badfilter", "banner", "skyscraper", "leaderboard"}, "https://x.example/leaderboard.gif",
       "", Image, "skyscraper <+> leaderboard"},
  };
  expect_verdicts(cases);
}

// Token-less rules with equal options are fused into one stored filter.
// An expression that does not build never matches, and switches off none of
// the rules fused with it: blocking rules, exceptions and important rules.
TEST(NetworkMatching, AnExpressionThatDoesNotBuildSwitchesOffNoNeighbour) {
  // blocked, excepted and important are compared with the fields of the same names in the verdict.
  struct Case {
    Strings rules;
    bool blocked;
    bool excepted;
    bool important;
  };
  // Each case pairs "/trackme/", which matches the request, with expressions the test expects
  // never to match: lookarounds, a nested repetition, a backreference and an unbalanced
  // parenthesis. The last row has only such expressions, so nothing may match.
  const Case cases[] = {
      {{"/trackme/", "/ads(?=x)/"}, true, false, false},
      {{"/trackme/", "/(((x{100}){100}){100})/"}, true, false, false},
      {{"/trackme/", "/(?<=x)ads/", "/(a)\\1/"}, true, false, false},
      {{"@@/trackme/", "@@/ads(?=x)/", "||x.example^"}, true, true, false},
      {{"/trackme/$important", "/ads(/$important", "@@||x.example^"}, true, false, true},
      {{"/ads(?=x)/", "/ads(/"}, false, false, false},
  };
  for (const Case& c : cases) {
    // Trace shows the first two rules, so every case needs at least two.
    SCOPED_TRACE(c.rules.front() + " with " + c.rules[1]);
    FilterEngine engine = engine_of(c.rules);
    // Exceptions are forced, so an exception is reported even without a blocking filter. With an
    // important filter, the fifth row still expects no exception, as important filters skip the
    // exception lookup.
    const CheckResult r =
        check(engine, request_of("https://x.example/trackme", "https://p.example/", Script), false, true);
    EXPECT_EQ(r.filter.matched, c.blocked);
    EXPECT_EQ(r.exception.matched, c.excepted);
    EXPECT_EQ(r.important, c.important);
  }
}

// Fusing token-less rules never changes a verdict, whatever expressions
// stand beside each other.
TEST(NetworkMatching, FusionKeepsEveryVerdict) {
  // Mixes plain token-less fragments with expressions from the previous test, so fusion is tried
  // on pairs that build, pairs that do not, and mixed pairs.
  const char* expressions[] = {"/trackme/", "/\\/px\\.gif/", "/ads(?=x)/", "/(?<!a)ads/", "/(a)\\1/",
                               "/ads(/",    "/(((x{100}){100}){100})/", "track*me", "/px.gif"};
  const char* options[] = {"", "$important", "$image"};
  const char* urls[] = {"https://x.example/trackme", "https://x.example/px.gif", "https://x.example/adsx",
                        "https://x.example/ads.js"};
  // 3 options × 2 prefixes × 36 pairs (a < b over 9 expressions) gives 216 rule sets, each built
  // fused and unfused and checked on 4 URLs × 2 types.
  for (const char* option : options) {
    for (const char* prefix : {"", "@@"}) {
      for (std::size_t a = 0; a < std::size(expressions); ++a) {
        for (std::size_t b = a + 1; b < std::size(expressions); ++b) {
          const Strings rules = {std::string(prefix) + expressions[a] + option,
                                 std::string(prefix) + expressions[b] + option, "||x.example^"};
          // The same rules without fusion serve as the reference; any difference in blocked,
          // excepted or important between the two engines fails.
          FilterEngine fused = engine_of(rules);
          FilterEngine apart = engine_of(rules, {.fuse_tokenless_filters = false});
          for (const char* url : urls) {
            for (RequestType type : {Script, Image}) {
              SCOPED_TRACE(rules[0] + " and " + rules[1] + " vs " + url);
              const Request request = request_of(url, "https://p.example/", type);
              // Exceptions are forced in both engines so exception verdicts are compared even when
              // nothing blocks.
              const CheckResult f = check(fused, request, false, true);
              const CheckResult s = check(apart, request, false, true);
              EXPECT_EQ(f.filter.matched, s.filter.matched);
              EXPECT_EQ(f.exception.matched, s.exception.matched);
              EXPECT_EQ(f.important, s.important);
            }
          }
        }
      }
    }
  }
}

// Calls match_hostname_anchor directly with a filter host and a request host; the flag passed as
// regex loosens the right-hand label boundary.
TEST(NetworkMatching, HostnameAnchor) {
  struct Case {
    const char* filter;
    const char* host;
    bool regex;
    bool expected;
  };
  // Worked cases: "x.a" in "x.ab.example" fails because "a" is only part of the label "ab", but
  // passes with the regex flag. An empty filter always matches. "A.example" fails against
  // "a.example", so the function itself compares with letter case. A filter longer than the host
  // fails.
  const Case cases[] = {
      {"", "a.example", false, true},
      {"a.example", "a.example", false, true},
      {"a.example", "x.a.example", false, true},
      {"a.example", "xa.example", false, false},
      {"x.a", "x.a.example", false, true},
      {"x.a", "x.ab.example", false, false},
      {"x.a", "x.ab.example", true, true},
      {"b.c", "a.b.c.d", false, true},
      {"b.c", "a.bb.c.d", false, false},
      {".b.", "ab.b.cd", false, true},
      {"a.example", "A.example", false, false},
      {"adhost.com", "loadhost.com.adhost.com", false, true},
      {"adhost.com", "adhost.com.adhost.com.evil", false, true},
      {"adhost.com", "loadhost.com.xadhost.com", false, false},
      {"long.host.example", "host.example", false, false},
  };
  // Message names filter and host, since the table has no trace.
  for (const Case& c : cases)
    EXPECT_EQ(match_hostname_anchor(c.filter, c.host, c.regex), c.expected)
        << c.filter << " in " << c.host;
}

// A rule with "$tag=" is ignored until its tag is in enabled_tags, and this holds for exceptions
// as well as blocking rules.
TEST(NetworkMatching, TaggedFiltersNeedTheirTagEnabled) {
  FilterEngine engine = engine_of({"||x.example/a$tag=extra", "@@||x.example/b$tag=extra", "||x.example/b"});
  // With the tag off, "/a" meets nothing and "/b" is blocked by the untagged rule while its tagged
  // exception is ignored.
  EXPECT_FALSE(check(engine, request_of("https://x.example/a")).filter.matched);
  CheckResult r = check(engine, request_of("https://x.example/b"));
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.exception.matched);

  // enabled_tags is read at check time, so changing it on a built engine takes effect on the next
  // check.
  engine.enabled_tags.insert("extra");
  EXPECT_EQ(blocking_rule(check(engine, request_of("https://x.example/a"))), "||x.example/a$tag=extra");
  r = check(engine, request_of("https://x.example/b"));
  EXPECT_TRUE(r.exception.matched);
}

// Order of the lookup: an important filter wins and skips exceptions; a plain filter is reported
// with its exception; with no filter, exceptions are reported only when forced or when the caller
// says the request already matched.
TEST(Blocker, ImportantExceptionAndTheirOrder) {
  // List positions matter below: "@@||track.example/ok" is the fourth rule of list 0.
  FilterEngine engine = engine_of({"||ads.example^$important", "@@||ads.example/ok", "||track.example^",
                                   "@@||track.example/ok", "@@||free.example/ok"});
  // Important beats the exception; the exception is not even looked at.
  CheckResult r = check(engine, request_of("https://ads.example/ok"));
  // The exception "@@||ads.example/ok" matches the address, but the verdict must show only the
  // important rule.
  EXPECT_EQ(blocking_rule(r), "||ads.example^$important");
  EXPECT_TRUE(r.important);
  EXPECT_FALSE(r.exception.matched);

  // A plain filter and an exception: both reported.
  r = check(engine, request_of("https://track.example/ok"));
  EXPECT_EQ(blocking_rule(r), "||track.example^");
  ASSERT_TRUE(r.exception.matched);
  ASSERT_TRUE(r.exception.details.has_value());
  EXPECT_EQ(r.exception.details->rule_text, "@@||track.example/ok");
  // location pairs the list index with the rule index inside it: list 0, rule 3 for the fourth
  // rule.
  EXPECT_EQ(r.exception.details->location, std::make_pair(0u, 3u));
  EXPECT_FALSE(r.important);

  // No blocking filter: exceptions only when asked for.
  r = check(engine, request_of("https://free.example/ok"));
  EXPECT_FALSE(r.filter.matched);
  EXPECT_FALSE(r.exception.matched);
  // Same request with force_exceptions: still no blocking filter, but the exception is now
  // reported.
  r = check(engine, request_of("https://free.example/ok"), false, true);
  EXPECT_FALSE(r.filter.matched);
  EXPECT_TRUE(r.exception.matched);
  // Already matched elsewhere: a filter without details, exceptions checked.
  r = check(engine, request_of("https://free.example/ok"), true, false);
  // already_matched makes the verdict report a match with no details, since no rule of this engine
  // was found.
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.filter.details.has_value());
  EXPECT_TRUE(r.exception.matched);
}

// A rule that fits the host does not match an ftp request; an engine built with debug off reports
// matches without rule details.
TEST(Blocker, UnsupportedRequestsAndStoresWithoutDebug) {
  FilterEngine engine = engine_of({"||files.example^"});
  CheckResult r = check(engine, request_of("ftp://files.example/a"));
  EXPECT_FALSE(r.filter.matched);

  // The quiet engine still blocks; only the details are left out.
  FilterEngine quiet = engine_of({"||files.example^"}, {.debug = false});
  r = check(quiet, request_of("https://files.example/a"));
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.filter.details.has_value());
}

// Makes a plain-text resource whose name and content are given; other fields keep their defaults.
Resource text_resource(std::string name, std::string content) {
  Resource res;
  res.name = std::move(name);
  res.mime = MimeType::TextPlain;
  res.content = std::move(content);
  return res;
}

// Each resource's content equals its name, so the expected content identifies which redirect rule
// was chosen.
TEST(Blocker, RedirectPriorities) {
  struct Case {
    Strings rules;
    std::optional<std::string> expected;  // the chosen resource's content
  };
  // Rows: between priorities 5 and 10, a priority-10 rule wins, and between the two priority-10
  // rules "ten" is expected; a priority "x" or -1 gives no redirect, while a rule without a
  // priority beats -1; an exception for the same redirect cancels it, but not when the redirect
  // rule carries priority 3; "redirect-rule" finds the resource through its alias.
  const Case cases[] = {
      {{"||r.example^$redirect=five:5", "||r.example/a$redirect=ten:10", "||r.example/a/b$redirect=ten2:10"},
       "ten"},
      {{"||r.example^$redirect=none:x", "||r.example/a$redirect=neg:-1"}, std::nullopt},
      {{"||r.example^$redirect=neg:-1", "||r.example/a$redirect=plain"}, "plain"},
      {{"||r.example^$redirect=plain", "@@||r.example^$redirect=plain"}, std::nullopt},
      {{"||r.example^$redirect=plain:3", "@@||r.example^$redirect=plain"}, "plain"},
      {{"||r.example^$redirect-rule=aliased"}, "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.front());
    FilterEngine engine = engine_of(c.rules);
    // Resources are added after the engine is built, through resources(), so the engine's store is
    // filled only for these cases.
    for (const char* name : {"five", "ten", "ten2", "neg", "plain"})
      engine.resources().add_resource(text_resource(name, name));
    // This second "plain" has the same content as the first, so whichever is found the expected
    // content is the same.
    Resource aliased = text_resource("plain", "plain");
    aliased.aliases = {"aliased"};
    engine.resources().add_resource(aliased);
    // The request path "/a/b" meets the host rules, the "/a" rules and the "/a/b" rule of each
    // row.
    const CheckResult r = check(engine, request_of("https://r.example/a/b"));
    if (!c.expected) {
      EXPECT_FALSE(r.redirect.has_value()) << *r.redirect;
      continue;
    }
    ASSERT_TRUE(r.redirect.has_value());
    // A chosen redirect is a data URL: the resource's MIME type, then its content in base64.
    EXPECT_EQ(*r.redirect, "data:text/plain;base64," + encode_base64(std::string_view(*c.expected)));
  }
  // The engine's own store is empty: no redirect is ever served.
  FilterEngine engine = engine_of({"||r.example^$redirect=plain"});
  // Without added resources the engine's store has no "plain", so a matching redirect rule gives
  // no redirect.
  EXPECT_FALSE(check(engine, request_of("https://r.example/")).redirect.has_value());
}

TEST(Blocker, RedirectDataUrlRefusesTemplatesScriptFunctionsAndPermissions) {
  // Stores five kinds of entries: a servable image, a script-function resource, a template, one
  // with a nonzero permission, and, by absence, a missing name.
  InMemoryResourceStorage store;
  Resource gif = text_resource("1x1.gif", "GIF89a");
  gif.mime = MimeType::ImageGif;
  store.add_resource(gif);
  Resource fn = text_resource("fn", "x");
  fn.mime = MimeType::FnJavascript;
  store.add_resource(fn);
  Resource tpl = text_resource("tpl", "x");
  tpl.is_template = true;
  store.add_resource(tpl);
  Resource locked = text_resource("locked", "x");
  locked.permission = 1;
  store.add_resource(locked);
  // Only the gif entry yields a data URL; its MIME type becomes image/gif and its content is
  // base64-encoded.
  EXPECT_EQ(redirect_data_url(store, "1x1.gif"), "data:image/gif;base64,R0lGODlh");
  // Script functions, templates, resources with a permission, and unknown names all give no data
  // URL.
  for (const char* name : {"fn", "tpl", "locked", "missing"})
    EXPECT_FALSE(redirect_data_url(store, name).has_value()) << name;
}

// "$removeparam" rules rewrite the request address without blocking it; the rewritten address is
// reported only when something was removed.
TEST(Blocker, QueryParameterRemoval) {
  struct Case {
    const char* url;
    std::optional<std::string> expected;
  };
  // Both rules are token-less and carry no host, so they apply to any request.
  FilterEngine engine = engine_of({"$removeparam=utm_source", "$removeparam=fbclid"});
  // Every copy of a named parameter is removed and the fragment is kept; when no parameter is left
  // the "?" goes too, as in the second row. A parameter written without "=" or with an empty value
  // leaves the address unchanged, and a name inside the fragment is not a query parameter.
  const Case cases[] = {
      {"https://shop.example/p?utm_source=mail&id=7&utm_source=x#top", "https://shop.example/p?id=7#top"},
      {"https://shop.example/p?utm_source=mail&fbclid=abc", "https://shop.example/p"},
      {"https://shop.example/p?utm_source=mail#frag", "https://shop.example/p#frag"},
      {"https://shop.example/p?utm_source&utm_source=&id=1", std::nullopt},
      {"https://shop.example/p?id=1", std::nullopt},
      {"https://shop.example/p#utm_source=1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const CheckResult r = check(engine, request_of(c.url, "https://shop.example/", XmlHttpRequest));
    EXPECT_EQ(r.rewritten_url, c.expected);
  }
  // An important blocking filter turns removal off.
  FilterEngine important = engine_of({"$removeparam=utm_source", "||shop.example^$important"});
  // An important filter blocking the same request leaves rewritten_url empty, since the request is
  // blocked outright.
  EXPECT_FALSE(check(important, request_of("https://shop.example/p?utm_source=1")).rewritten_url);
}

}  // namespace
}  // namespace tessary::filter_engine
