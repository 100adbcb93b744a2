#include "blocking/classify.h"

#include <gtest/gtest.h>

#include "blocking/blocking_engine.h"
#include "blocking/starter_list.h"

namespace tessary::blocking {
namespace {

const filter_engine::FilterEngine& starter_engine() {
  static const BlockingEngine* const engine = [] {
    Result<BlockingEngine> built =
        build_filter_engine(builtin_filter_lists(), {"||ads.example^$important"}, {"||ads.example/ok"});
    if (!built.ok()) std::abort();
    return new BlockingEngine(std::move(built).value());
  }();
  return engine->engine;
}

TEST(ClassifyRequest, Verdicts) {
  struct Case {
    const char* url;
    const char* first_party;
    const char* type;
    ClassifyResult expected;
  };
  const Case cases[] = {
      {"https://www.google-analytics.com/analytics.js", "https://news.example.org/", "script",
       {"||google-analytics.com^", true, false, false}},
      {"https://www.google-analytics.com/analytics.js", "https://news.example.org/", "document",
       {"||google-analytics.com^", false, false, false}},
      {"https://www.google-analytics.com/", "https://news.example.org/", "Document",
       {"||google-analytics.com^", true, false, false}},
      {"https://cdn.example.org/app.js", "https://news.example.org/", "script",
       {std::nullopt, false, false, false}},
      // A rule limited to third parties does not apply on its own site.
      {"https://ib.adnxs.com/ut", "https://www.adnxs.com/", "xhr", {std::nullopt, false, false, false}},
      {"https://ib.adnxs.com/ut", "https://news.example.org/", "xhr",
       {"||adnxs.com^$third-party", true, false, false}},
      // The list's exception: reported, not blocked, the blocking rule named.
      {"https://imasdk.googleapis.com/js/sdkloader/ima3.js", "https://www.cbsnews.com/video/", "script",
       {"||imasdk.googleapis.com^", false, true, false}},
      {"https://imasdk.googleapis.com/js/sdkloader/ima3.js", "https://other.example/", "script",
       {"||imasdk.googleapis.com^", true, false, false}},
      // Path fragments of in-browser miners.
      {"https://cdn.example.net/lib/cryptonight.wasm", "", "other", {"/cryptonight.wasm", true, false, false}},
      // Important beats the allow rule; exceptions are then not consulted.
      {"https://ads.example/ok", "https://news.example.org/", "image",
       {"||ads.example^$important", true, false, true}},
      {"https://ads.example/ok", "https://news.example.org/", "document",
       {"||ads.example^$important", false, false, true}},
      // Percent escapes in a host neither hide it from its rule nor make a
      // site's own requests third-party.
      {"https://ADS.%44OUBLECLICK%2ENET/x.js", "https://news.example.org/", "script",
       {"||doubleclick.net^", true, false, false}},
      {"https://static.criteo.com/js/ld.js", "https://www.criteo%2Ecom/", "script",
       {std::nullopt, false, false, false}},
      {"https://static.criteo.com/js/ld.js", "https://news.example.org/", "script",
       {"||criteo.com^$third-party", true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " " + c.type);
    Result<ClassifyResult> result = classify_request(starter_engine(), c.url, c.first_party, c.type, "GET");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->matched_rule, c.expected.matched_rule);
    EXPECT_EQ(result->blocked, c.expected.blocked);
    EXPECT_EQ(result->exception, c.expected.exception);
    EXPECT_EQ(result->important, c.expected.important);
  }
}

// The built-in list's rules hold however the request and its page spell
// their addresses: tabs and line breaks count as not there, IP addresses
// are read in their one text, and a host's final "." (a page's or a
// request's) names the same site. A host that should be an IP address and is none is no address.
TEST(ClassifyRequest, AddressSpellings) {
  struct Case {
    const char* url;
    const char* first_party;
    std::optional<ClassifyResult> expected;  // nothing: InvalidUrl
  };
  const char* ima3 = "https://imasdk.googleapis.com/js/sdkloader/ima3.js";
  const ClassifyResult blocked_by_doubleclick{"||doubleclick.net^", true, false, false};
  const ClassifyResult ima3_excepted{"||imasdk.googleapis.com^", false, true, false};
  const ClassifyResult allowed{std::nullopt, false, false, false};
  const Case cases[] = {
      {"http:/\t/doubleclick.net/x.js", "https://news.example.org/", blocked_by_doubleclick},
      {"http:\n//doubleclick.net/x.js", "https://news.example.org/", blocked_by_doubleclick},
      {"https://\r/doubleclick.net/x.js", "https://news.example.org/", blocked_by_doubleclick},
      {"ht\ttp://doubleclick.net/x.js", "https://news.example.org/", blocked_by_doubleclick},
      {ima3, "https:/\t/www.cbsnews.com/", ima3_excepted},
      {ima3, "https://www.cbsnews.com./", ima3_excepted},
      {ima3, "https://www.cbsnews.com./live/", ima3_excepted},
      {"https://ib.adnxs.com/ut", "https:/\t/www.adnxs.com/", allowed},
      {"https://ib.adnxs.com/ut", "https://www.adnxs.com./", allowed},
      // A request host's final "." hides it from no rule.
      {"https://ad.doubleclick.net./x.js", "https://news.example.org/", blocked_by_doubleclick},
      {"https://www.google.com./pagead/x.js", "https://news.example.org/",
       ClassifyResult{"||google.com/pagead/", true, false, false}},
      {"http://0x7f.1/coinhive.min.js", "http://127.1/", ClassifyResult{"/coinhive.min.js", true, false, false}},
      {"http://1.2.3.4.5/x.js", "https://news.example.org/", std::nullopt},
      {"http://[doubleclick.net]/x.js", "https://news.example.org/", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " from " + c.first_party);
    Result<ClassifyResult> result = classify_request(starter_engine(), c.url, c.first_party, "script", "GET");
    if (!c.expected) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().code, ErrorCode::InvalidUrl);
      continue;
    }
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, *c.expected);
  }
}

TEST(ClassifyRequest, UnparsableAddress) {
  Result<ClassifyResult> result = classify_request(starter_engine(), "not a url", "", "script", "GET");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ErrorCode::InvalidUrl);
  EXPECT_EQ(result.error().message, "The request address could not be understood.");
  EXPECT_EQ(result.error().recommended_action, "Check the address and try again.");
  EXPECT_EQ(result.error().diagnostics.at("parse_error"), "hostname parsing failed");
  EXPECT_EQ(result.error().diagnostics.at("request"), "not a url");
  // An unparsable first party is no error.
  EXPECT_TRUE(classify_request(starter_engine(), "https://a.example/", "::", "script", "GET").ok());
}

// The caller's words for request types, read straight into the engine's
// types: exact and case-sensitive, anything else Other.
TEST(EngineRequestType, Table) {
  using enum filter_engine::RequestType;
  const std::pair<const char*, filter_engine::RequestType> cases[] = {
      {"xhr", XmlHttpRequest},     {"fetch", XmlHttpRequest},     {"xmlhttprequest", XmlHttpRequest},
      {"beacon", Ping},            {"ping", Ping},                {"style", Stylesheet},
      {"imageset", Image},         {"iframe", Subdocument},       {"subFrame", Subdocument},
      {"sub_frame", Subdocument},  {"object_subrequest", Object}, {"mainFrame", Document},
      {"main_frame", Document},    {"webSocket", Websocket},      {"cspReport", CspReport},
      {"csp_report", CspReport},   {"font", Font},                {"media", Media},
      {"Script", Other},           {"other", Other},              {"", Other},
      {"manifest", Other},
  };
  for (const auto& [caller, engine] : cases) EXPECT_EQ(engine_request_type(caller), engine) << caller;
}

}  // namespace
}  // namespace tessary::blocking
