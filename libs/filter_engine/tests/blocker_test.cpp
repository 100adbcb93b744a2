#include <gtest/gtest.h>

#include <span>

#include "common/base64.h"
#include "engine_test_support.h"

namespace tessary::filter_engine {
namespace {

using testing::engine_of;
using Strings = std::vector<std::string>;

// The source defaults to a page of another site, with type "script" and method "GET". An address
// that does not parse is recorded as a test failure naming it.
Request request_of(std::string_view url, std::string_view source = "https://page.example/",
                   std::string_view type = "script", std::string_view method = "GET") {
  auto made = Request::create(url, source, type, method);
  if (!made.ok()) ADD_FAILURE() << "request did not parse: " << url;
  return std::move(made).value();
}

// Redirects are looked up in the engine's own store, so a test must add resources there before it
// checks.
CheckResult check(const FilterEngine& engine, const Request& request, bool already_matched = false,
                  bool force_exceptions = false) {
  return engine.check_request(request, engine.resources(),
                              {.already_matched = already_matched, .force_check_exceptions = force_exceptions});
}

// "<no details>" is the answer when a filter matched but the engine keeps no rule text, as with
// debug off or an already matched request. Fused filters report their joined text, such as
// "skyscraper <+> leaderboard".
std::string blocking_rule(const CheckResult& r) {
  if (!r.filter.matched) return "<none>";
  return r.filter.details ? r.filter.details->rule_text : "<no details>";
}

// Which rule of a one-list engine blocks each request.
struct MatchCase {
  Strings rules;
  const char* url;
  const char* source;
  const char* type;
  const char* method;
  const char* expected;  // rule text, or "<none>"
};

// Each row gets its own engine, so the rules of one row never affect another. The trace names the
// row's last rule, its address and its source.
void expect_verdicts(std::span<const MatchCase> cases) {
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.rules.back() + " vs " + c.url + " from " + c.source);
    FilterEngine engine = engine_of(c.rules);
    const CheckResult r = check(engine, request_of(c.url, c.source, c.type, c.method));
    EXPECT_EQ(blocking_rule(r), c.expected);
  }
}

// Each row is one rule against one request. An empty source gives the request no source hashes: a
// positive "domain=" rule then fails, while a negated one passes.
TEST(NetworkMatching, GatesAndPatterns) {
  const MatchCase cases[] = {
      // Hostname anchors: equal host, subdomains, not part of a label.
      {{"||tracker.example^"}, "https://tracker.example/p", "", "script", "GET", "||tracker.example^"},
      {{"||tracker.example^"}, "https://a.b.tracker.example/p", "", "script", "GET",
       "||tracker.example^"},
      {{"||tracker.example^"}, "https://nottracker.example/p", "", "script", "GET", "<none>"},
      {{"||tracker.example^"}, "https://tracker.example.org/p", "", "script", "GET", "<none>"},
      {{"||tracker.example^"}, "https://tracker.examples.org/p", "", "script", "GET", "<none>"},
      {{"||tracker.example^"}, "https://TRACKER.example/p", "", "script", "GET", "||tracker.example^"},
      // Host and path, with and without a final separator.
      {{"||cdn.example/px/"}, "https://cdn.example/px/1.gif", "", "image", "GET", "||cdn.example/px/"},
      {{"||cdn.example/px/"}, "https://cdn.example/other/px/", "", "image", "GET", "<none>"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collect?v=1", "", "ping", "GET",
       "||cdn.example/collect^"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collector", "", "ping", "GET", "<none>"},
      {{"||cdn.example/collect^"}, "https://cdn.example/collect", "", "ping", "GET",
       "||cdn.example/collect^"},
      // Plain fragments and anchors.
      {{"/coinminer.js"}, "https://x.example/lib/coinminer.js?v=2", "", "script", "GET", "/coinminer.js"},
      {{"|https://x.example/a|"}, "https://x.example/a", "", "script", "GET", "|https://x.example/a|"},
      {{"|https://x.example/a|"}, "https://x.example/ab", "", "script", "GET", "<none>"},
      {{"|https://x.example/"}, "https://x.example/any", "", "script", "GET", "|https://x.example/"},
      {{"banner.gif|"}, "https://x.example/banner.gif", "", "image", "GET", "banner.gif|"},
      {{"/ads/*/track"}, "https://x.example/ads/v2/track", "", "image", "GET", "/ads/*/track"},
      {{"/ads[0-9]+\\.example\\//"}, "https://x.example/?ads42.example/", "", "image", "GET",
       "/ads[0-9]+\\.example\\//"},
      {{"/^ads[0-9]+\\.example\\//"}, "https://x.example/?ads42.example/", "", "image", "GET",
       "<none>"},
      // Request types: a document is matched only by document filters.
      {{"||tracker.example/x"}, "https://tracker.example/x", "", "document", "GET", "<none>"},
      {{"||tracker.example^"}, "https://tracker.example/x", "", "document", "GET",
       "||tracker.example^"},
      {{"||tracker.example/x$image"}, "https://tracker.example/x", "", "script", "GET", "<none>"},
      // Party.
      {{"||tracker.example^$third-party"}, "https://tracker.example/x", "https://tracker.example/",
       "script", "GET", "<none>"},
      {{"||tracker.example^$third-party"}, "https://tracker.example/x", "https://news.example/",
       "script", "GET", "||tracker.example^$third-party"},
      {{"||tracker.example^$first-party"}, "https://tracker.example/x", "https://news.example/",
       "script", "GET", "<none>"},
      // Scheme-only rules.
      {{"|http://$image"}, "http://x.example/a.png", "", "image", "GET", "|http://$image"},
      {{"|http://$image"}, "https://x.example/a.png", "", "image", "GET", "<none>"},
      // Methods: the empty method fails a method-restricted filter.
      {{"||x.example/api$method=get"}, "https://x.example/api", "", "xhr", "get", "||x.example/api$method=get"},
      {{"||x.example/api$method=get"}, "https://x.example/api", "", "xhr", "", "<none>"},
      {{"||x.example/api$method=get"}, "https://x.example/api", "", "xhr", "POST", "<none>"},
      // Domain options.
      {{"/px.gif$domain=news.example"}, "https://t.example/px.gif", "https://www.news.example/", "image",
       "GET", "/px.gif$domain=news.example"},
      {{"/px.gif$domain=news.example"}, "https://t.example/px.gif", "", "image", "GET", "<none>"},
      {{"/px.gif$domain=~news.example"}, "https://t.example/px.gif", "https://news.example/", "image",
       "GET", "<none>"},
      {{"/px.gif$domain=~news.example"}, "https://t.example/px.gif", "", "image", "GET",
       "/px.gif$domain=~news.example"},
      // A token-less filter is a candidate for every request.
      {{"/ab"}, "https://x.example/ab", "", "image", "GET", "/ab"},
  };
  expect_verdicts(cases);
}

// Request and source hosts are lowered before they are hashed, and the rows show that "domain="
// names match in any case too.
TEST(NetworkMatching, HostNamesIgnoreLetterCase) {
  const MatchCase cases[] = {
      {{"||doubleclick.net^"}, "https://DoubleClick.NET/x", "", "script", "GET", "||doubleclick.net^"},
      {{"/px.gif$domain=publisher.com"}, "https://t.example/px.gif", "https://WWW.Publisher.COM/",
       "image", "GET", "/px.gif$domain=publisher.com"},
      {{"/px.gif$domain=Publisher.COM"}, "https://t.example/px.gif", "https://www.publisher.com/",
       "image", "GET", "/px.gif$domain=Publisher.COM"},
      {{"/px.gif$domain=~publisher.com"}, "https://t.example/px.gif", "https://Publisher.com/",
       "image", "GET", "<none>"},
      // The party compares registrable domains without case.
      {{"||cdn.example^$third-party"}, "https://CDN.Example/a", "https://www.cdn.example/", "script",
       "GET", "<none>"},
      // The path keeps its case for "match-case".
      {{"/\\/Px\\.gif/$match-case"}, "https://CDN.example/Px.gif", "", "image", "GET",
       "/\\/Px\\.gif/$match-case"},
      {{"/\\/Px\\.gif/$match-case"}, "https://cdn.example/px.gif", "", "image", "GET", "<none>"},
  };
  expect_verdicts(cases);
}

// "\W" and "\D" both accept the "/" in "track/". They fail on "tracka42", since "a" is a word
// character, and on "track4", since "4" is a digit.
TEST(NetworkMatching, RegexRulesKeepTheirMeaning) {
  const MatchCase cases[] = {
      {{"/\\/track\\W\\d+/"}, "https://x.example/track/42", "", "image", "GET",
       "/\\/track\\W\\d+/"},
      {{"/\\/track\\W\\d+/"}, "https://x.example/tracka42", "", "image", "GET", "<none>"},
      {{"/\\/track\\D/"}, "https://x.example/track/", "", "image", "GET", "/\\/track\\D/"},
      {{"/\\/track\\D/"}, "https://x.example/track4", "", "image", "GET", "<none>"},
      // Without "match-case" letters match in either case.
      {{"/\\/Track\\/[0-9]+/"}, "https://x.example/TRACK/42", "", "image", "GET",
       "/\\/Track\\/[0-9]+/"},
      {{"/\\/Track\\/[0-9]+/$match-case"}, "https://x.example/track/42", "", "image", "GET",
       "<none>"},
      {{"/\\/Track\\/[0-9]+/$match-case"}, "https://x.example/Track/42", "", "image", "GET",
       "/\\/Track\\/[0-9]+/$match-case"},
  };
  expect_verdicts(cases);
}

// The port is matched as a whole: ":80800" and ":80801" fail although they begin with ":8080", and
// a subdomain of the host still matches.
TEST(NetworkMatching, HostRulesWithAPort) {
  const MatchCase cases[] = {
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com:8080/counter.php?x=1", "", "script", "GET",
       "||etwun.com:8080/counter.php?"},
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com/counter.php?x=1", "", "script", "GET",
       "<none>"},
      {{"||etwun.com:8080/counter.php?"}, "http://etwun.com:80800/counter.php?x=1", "", "script", "GET",
       "<none>"},
      {{"||etwun.com:8080/counter.php?"}, "http://www.etwun.com:8080/counter.php?x=1", "", "script",
       "GET", "||etwun.com:8080/counter.php?"},
      {{"||etwun.com:8080^"}, "http://etwun.com:8080/x", "", "script", "GET", "||etwun.com:8080^"},
      {{"||etwun.com:8080^"}, "http://etwun.com:80801/x", "", "script", "GET", "<none>"},
      {{"||etwun.com:8080^"}, "http://etwun.com/x", "", "script", "GET", "<none>"},
      {{"||etwun.com:8080"}, "http://etwun.com:8080", "", "script", "GET", "||etwun.com:8080"},
      {{"||etwun.com:8080"}, "http://etwun.com:80801/x", "", "script", "GET", "<none>"},
      {{"||etwun.com:8080/*.php"}, "http://etwun.com:8080/a/b.php", "", "script", "GET",
       "||etwun.com:8080/*.php"},
      {{"||etwun.com:8080/*.php"}, "http://etwun.com:9090/a/b.php", "", "script", "GET", "<none>"},
  };
  expect_verdicts(cases);
}

TEST(NetworkMatching, EntityDomains) {
  const char* positive = "/px.gif$domain=publisher.*";
  const char* negated = "/px.gif$domain=~publisher.*";
  const MatchCase cases[] = {
      {{positive}, "https://t.example/px.gif", "https://www.publisher.de/", "image", "GET", positive},
      {{positive}, "https://t.example/px.gif", "https://publisher.co.uk/", "image", "GET", positive},
      {{positive}, "https://t.example/px.gif", "https://Publisher.COM/", "image", "GET", positive},
      {{positive}, "https://t.example/px.gif", "https://publisher.evil.com/", "image", "GET", "<none>"},
      {{positive}, "https://t.example/px.gif", "https://notpublisher.de/", "image", "GET", "<none>"},
      {{positive}, "https://t.example/px.gif", "", "image", "GET", "<none>"},
      {{"/px.gif$domain=shop.publisher.*"}, "https://t.example/px.gif", "https://a.shop.publisher.fr/",
       "image", "GET", "/px.gif$domain=shop.publisher.*"},
      {{"/px.gif$domain=shop.publisher.*"}, "https://t.example/px.gif", "https://publisher.fr/", "image",
       "GET", "<none>"},
      {{negated}, "https://t.example/px.gif", "https://www.publisher.de/", "image", "GET", "<none>"},
      {{negated}, "https://t.example/px.gif", "https://publisher.co.uk/", "image", "GET", "<none>"},
      {{negated}, "https://t.example/px.gif", "https://publisher.evil.com/", "image", "GET", negated},
      {{negated}, "https://t.example/px.gif", "https://news.example/", "image", "GET", negated},
  };
  // An empty source has no entity hashes, so the positive rule misses, while the negated rows
  // block every source without a "publisher.*" form.
  expect_verdicts(cases);
}

// "||" tries every place the filter host starts a label, not just the first. In
// "loadhost.com.adhost.com", the first "adhost.com" sits inside a label, and the second is the one
// that matches. "adhost.com.adhost.com/x" passes "||adhost.com/x" only through its second
// occurrence, which is followed by "/x".
TEST(NetworkMatching, EveryOccurrenceOfTheFilterHost) {
  // In "adhost.com.notadhost.com", the first occurrence is followed by ".", which "^" does not
  // accept, and the second starts inside the label "notadhost".
  const MatchCase cases[] = {
      {{"||adhost.com^"}, "https://loadhost.com.adhost.com/x", "", "script", "GET", "||adhost.com^"},
      {{"||adhost.com/x"}, "https://loadhost.com.adhost.com/x", "", "script", "GET", "||adhost.com/x"},
      {{"||adhost.com/x"}, "https://adhost.com.adhost.com/x", "", "script", "GET", "||adhost.com/x"},
      {{"||adhost.com^*/x"}, "https://loadhost.com.adhost.com/a/x", "", "script", "GET",
       "||adhost.com^*/x"},
      {{"||adhost.com^"}, "https://notadhost.com/x", "", "script", "GET", "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.evil.org/x", "", "script", "GET", "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.notadhost.com/x", "", "script", "GET", "<none>"},
      {{"||adhost.com^"}, "https://adhost.com.adhost.com./x", "", "script", "GET", "||adhost.com^"},
      {{"||adhost.com/x"}, "https://adhost.com.evil.org/x", "", "script", "GET", "<none>"},
  };
  expect_verdicts(cases);
}

// "$badfilter" cancels "banner" wherever it stands in the list. The filters left over are fused
// afterwards, and a fused match reports both rule texts joined by " <+> ".
TEST(NetworkMatching, BadfilterCancelsBeforeFusion) {
  const MatchCase cases[] = {
      {{"banner", "skyscraper", "banner$badfilter"}, "https://x.example/banner.gif", "", "image", "GET",
       "<none>"},
      {{"banner", "skyscraper", "banner$badfilter"}, "https://x.example/skyscraper.gif", "", "image",
       "GET", "skyscraper"},
      {{"banner$badfilter", "banner", "skyscraper", "leaderboard"}, "https://x.example/leaderboard.gif",
       "", "image", "GET", "skyscraper <+> leaderboard"},
  };
  expect_verdicts(cases);
}

// match_hostname_anchor alone: the filter host must start at a label boundary of the host and must
// end at one unless the regex flag is set. "x.a" in "x.ab.example" passes only with that flag.
// Letter case is not folded, so callers pass lower case.
TEST(NetworkMatching, HostnameAnchor) {
  struct Case {
    const char* filter;
    const char* host;
    bool regex;
    bool expected;
  };
  // An empty filter host matches any host, and ".b." matches in "ab.b.cd" because its own dots
  // mark the boundaries.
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
  for (const Case& c : cases)
    EXPECT_EQ(match_hostname_anchor(c.filter, c.host, c.regex), c.expected)
        << c.filter << " in " << c.host;
}

// Filters with "$tag=" count only once their tag is in enabled_tags. Before that, "/b" is blocked
// with no exception, since the tagged exception is left out as well.
TEST(NetworkMatching, TaggedFiltersNeedTheirTagEnabled) {
  FilterEngine engine = engine_of({"||x.example/a$tag=extra", "@@||x.example/b$tag=extra", "||x.example/b"});
  EXPECT_FALSE(check(engine, request_of("https://x.example/a")).filter.matched);
  CheckResult r = check(engine, request_of("https://x.example/b"));
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.exception.matched);

  // The tag set is read at each check, so enabling a tag after the engine is built takes effect on
  // the next request.
  engine.enabled_tags.insert("extra");
  EXPECT_EQ(blocking_rule(check(engine, request_of("https://x.example/a"))), "||x.example/a$tag=extra");
  r = check(engine, request_of("https://x.example/b"));
  EXPECT_TRUE(r.exception.matched);
}

// Important filters, plain filters with exceptions, and exceptions with no blocking filter, in
// that order.
TEST(Blocker, ImportantExceptionAndTheirOrder) {
  FilterEngine engine = engine_of({"||ads.example^$important", "@@||ads.example/ok", "||track.example^",
                                   "@@||track.example/ok", "@@||free.example/ok"});
  // Important beats the exception; the exception is not even looked at.
  CheckResult r = check(engine, request_of("https://ads.example/ok"));
  EXPECT_EQ(blocking_rule(r), "||ads.example^$important");
  EXPECT_TRUE(r.important);
  EXPECT_FALSE(r.exception.matched);

  // A plain filter and an exception: both reported.
  r = check(engine, request_of("https://track.example/ok"));
  EXPECT_EQ(blocking_rule(r), "||track.example^");
  ASSERT_TRUE(r.exception.matched);
  ASSERT_TRUE(r.exception.details.has_value());
  EXPECT_EQ(r.exception.details->rule_text, "@@||track.example/ok");
  // The exception's place is the one list given and index 3 among its rules, counted from zero.
  EXPECT_EQ(r.exception.details->location, std::make_pair(0u, 3u));
  EXPECT_FALSE(r.important);

  // No blocking filter: exceptions only when asked for.
  r = check(engine, request_of("https://free.example/ok"));
  EXPECT_FALSE(r.filter.matched);
  EXPECT_FALSE(r.exception.matched);
  // With force_check_exceptions set, the exception is reported although nothing blocks.
  r = check(engine, request_of("https://free.example/ok"), false, true);
  EXPECT_FALSE(r.filter.matched);
  EXPECT_TRUE(r.exception.matched);
  // Already matched elsewhere: a filter without details, exceptions checked.
  r = check(engine, request_of("https://free.example/ok"), true, false);
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.filter.details.has_value());
  EXPECT_TRUE(r.exception.matched);
}

// An ftp address is not supported, so nothing matches even though its host fits the rule. An
// engine built without debug still blocks but keeps no rule text.
TEST(Blocker, UnsupportedRequestsAndStoresWithoutDebug) {
  FilterEngine engine = engine_of({"||files.example^"});
  CheckResult r = check(engine, request_of("ftp://files.example/a"));
  EXPECT_FALSE(r.filter.matched);

  FilterEngine quiet = engine_of({"||files.example^"}, {.debug = false});
  r = check(quiet, request_of("https://files.example/a"));
  EXPECT_TRUE(r.filter.matched);
  EXPECT_FALSE(r.filter.details.has_value());
}

// The tests pass a resource's name as its content, so the served data URL shows which resource was
// chosen.
Resource text_resource(std::string name, std::string content) {
  Resource res;
  res.name = std::move(name);
  res.mime = MimeType::TextPlain;
  res.content = std::move(content);
  return res;
}

// A ":N" suffix sets a redirect's priority. The rows expect the following: priority 10 beats 5; a
// "none:x" rule and a "-1" rule serve nothing; a plain redirect beats a "-1" one;
// "@@...$redirect=plain" cancels "plain" but not "plain:3"; and "redirect-rule" finds a resource
// by its alias.
TEST(Blocker, RedirectPriorities) {
  struct Case {
    Strings rules;
    std::optional<std::string> expected;  // the chosen resource's content
  };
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
    for (const char* name : {"five", "ten", "ten2", "neg", "plain"})
      engine.resources().add_resource(text_resource(name, name));
    // This replaces the "plain" resource added in the loop above, now with the alias "aliased".
    Resource aliased = text_resource("plain", "plain");
    aliased.aliases = {"aliased"};
    engine.resources().add_resource(aliased);
    const CheckResult r = check(engine, request_of("https://r.example/a/b"));
    if (!c.expected) {
      EXPECT_FALSE(r.redirect.has_value()) << *r.redirect;
      continue;
    }
    ASSERT_TRUE(r.redirect.has_value());
    // The expected URL is "data:", the MIME name, ";base64," and the Base64 of the content.
    EXPECT_EQ(*r.redirect, "data:text/plain;base64," + encode_base64(std::string_view(*c.expected)));
  }
  // The engine's own store is empty: no redirect is ever served.
  FilterEngine engine = engine_of({"||r.example^$redirect=plain"});
  EXPECT_FALSE(check(engine, request_of("https://r.example/")).redirect.has_value());
}

TEST(Blocker, RedirectDataUrlRefusesTemplatesScriptFunctionsAndPermissions) {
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
  // "GIF89a" is 6 bytes, a multiple of 3, so it encodes to 8 Base64 characters with no padding.
  EXPECT_EQ(redirect_data_url(store, "1x1.gif"), "data:image/gif;base64,R0lGODlh");
  for (const char* name : {"fn", "tpl", "locked", "missing"})
    EXPECT_FALSE(redirect_data_url(store, name).has_value()) << name;
}

// Every occurrence of a named parameter is dropped, other parameters keep their order, and the
// fragment stays. When no parameter is left, the "?" goes too. A valueless "utm_source", an empty
// "utm_source=", or the name inside a fragment produce no rewrite.
TEST(Blocker, QueryParameterRemoval) {
  struct Case {
    const char* url;
    std::optional<std::string> expected;
  };
  FilterEngine engine = engine_of({"$removeparam=utm_source", "$removeparam=fbclid"});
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
    const CheckResult r = check(engine, request_of(c.url, "https://shop.example/", "xhr"));
    EXPECT_EQ(r.rewritten_url, c.expected);
  }
  // An important blocking filter turns removal off.
  FilterEngine important = engine_of({"$removeparam=utm_source", "||shop.example^$important"});
  EXPECT_FALSE(check(important, request_of("https://shop.example/p?utm_source=1")).rewritten_url);
}

}  // namespace
}  // namespace tessary::filter_engine
