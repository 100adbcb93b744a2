/*
 * Checks NetworkFilter::parse on single rules. A table gives the mask, pattern, host and flags
 * each rule must yield, and another gives rejected rules with their error kind. Separate tests
 * cover domain-option hashing, option values and kept text, the identity hash, the method list
 * reader and the removeparam value check. Expected masks start from the named groups M::Plain and
 * M::HostRule, add bits with | and clear them with & ~. parse_ok lets a refused rule report its
 * error name while the test runs on.
 */
#include "filter_engine/network_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using M = NetworkFilterMask;
using F = NetworkFilterFlags;

// Groups of mask bits that the cases below name together.
constexpr std::uint32_t kParties = M::ThirdParty | M::FirstParty;
constexpr std::uint32_t kHostAnchor = M::IsLeftAnchor | M::IsHostnameAnchor;  // "||"
// The bits of a plain rule or a "||host^" rule other than its request types,
// for rules whose options name the types.
constexpr std::uint32_t kPlainWithoutTypes = M::Plain & ~M::AllTypes;
constexpr std::uint32_t kHostRuleWithoutTypes = M::HostRule & ~M::AllTypes;

// Records a failure naming the error when the rule is refused, then returns a default
// NetworkFilter so the checks that follow still run.
NetworkFilter parse_ok(std::string_view line, bool debug = false) {
  auto parsed = NetworkFilter::parse(line, debug);
  EXPECT_TRUE(parsed.ok()) << line << ": " << network_filter_error_name(parsed.error());
  return parsed.ok() ? parsed.value() : NetworkFilter{};
}

struct ParseCase {
  const char* line;
  std::uint32_t mask;
  std::optional<std::string> pattern;  // nullopt: empty pattern
  // nullopt when the rule names no host.
  std::optional<std::string> hostname;
  std::uint8_t flags = 0;
};

class ParsesRule : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsesRule, MaskPatternHostAndFlags) {
  const ParseCase& c = GetParam();
  const NetworkFilter f = parse_ok(c.line);
  // "||host^" alone is M::HostRule; without the "^", IsLeftAnchor goes and only IsHostnameAnchor
  // stays. A trailing "|" clears FromDocument. "$third-party" clears FirstParty and "$1p" clears
  // ThirdParty. Naming request types starts from the type-less group and adds each named type
  // back. "~image" clears both FromImage and FromDocument, and "$all" equals naming no types.
  EXPECT_EQ(f.mask, c.mask) << std::hex << f.mask;
  if (c.pattern) {
    EXPECT_EQ(f.pattern, FilterPattern::one(*c.pattern));
  } else {
    EXPECT_TRUE(f.pattern.is_empty());
  }
  // Besides the bracketed cases, hosts are lower-cased, non-ASCII ones turn to punycode, and "_"
  // is kept.
  EXPECT_EQ(f.hostname, c.hostname);
  // redirect and rewrite set Redirect and RedirectAlsoBlocks, while redirect-rule sets only
  // Redirect. csp sets Csp with or without a value and adds FromDocument on a pattern rule.
  // removeparam with no type narrows the types to subdocument, XMLHttpRequest and document.
  // generichide and ghide set GenericHide.
  EXPECT_EQ(f.flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParsesRule,
    testing::Values(
        // Host rules and their anchors.
        ParseCase{"||tracker.example^", M::HostRule, std::nullopt, "tracker.example"},
        ParseCase{"||tracker.example^$third-party", M::HostRule & ~M::FirstParty,
                  std::nullopt, "tracker.example"},
        ParseCase{"||tracker.example/collect^", M::Plain | kHostAnchor | M::IsRegex,
                  "/collect^", "tracker.example"},
        ParseCase{"||tracker.example", M::Plain | M::IsHostnameAnchor,
                  std::nullopt, "tracker.example"},
        ParseCase{"||tracker.example/pixel.gif", M::Plain | kHostAnchor,
                  "/pixel.gif", "tracker.example"},
        ParseCase{"||tracker.example|", M::HostRule & ~M::FromDocument,
                  std::nullopt, "tracker.example"},
        ParseCase{"||TRACKER.Example^", M::HostRule, std::nullopt, "tracker.example"},
        ParseCase{"||bücher.example^", M::HostRule, std::nullopt, "xn--bcher-kva.example"},
        ParseCase{"||my_host.example^", M::HostRule, std::nullopt, "my_host.example"},
        ParseCase{"||ad*.example.com^",
                  M::Plain | M::IsRegex | M::IsHostnameAnchor | M::IsHostnameRegex,
                  ".example.com^", "ad"},
        ParseCase{"||example.com*", M::Plain | kHostAnchor | M::IsRegex | M::IsHostnameRegex,
                  std::nullopt, "example.com"},
        // Plain patterns, left and right anchors, complete expressions.
        ParseCase{"/coinhive.min.js", M::Plain, "/coinhive.min.js", std::nullopt},
        ParseCase{"/ADS/Banner.GIF", M::Plain, "/ads/banner.gif", std::nullopt},
        ParseCase{"/ads[0-9]+/", M::Plain | M::IsCompleteRegex, "/ads[0-9]+/", std::nullopt},
        // A "/.../" pattern keeps its case; letters match in either case.
        ParseCase{"/\\/Track\\W\\d+/", M::Plain | M::IsCompleteRegex,
                  "/\\/Track\\W\\d+/", std::nullopt},
        // A port after the host goes with what follows the host.
        ParseCase{"||etwun.com:8080/counter.php?", M::Plain | kHostAnchor,
                  ":8080/counter.php?", "etwun.com"},
        ParseCase{"||etwun.com:8080^", M::Plain | kHostAnchor | M::IsRegex, ":8080^", "etwun.com"},
        ParseCase{"||etwun.com:8080", M::Plain | kHostAnchor | M::IsRegex, ":8080^", "etwun.com"},
        ParseCase{"||etwun.com:8080|", M::Plain | kHostAnchor | M::IsRightAnchor,
                  ":8080", "etwun.com"},
        ParseCase{"||[::1]:8080/x", M::Plain | kHostAnchor, ":8080/x", "[::1]"},
        // A bracketed host is written as requests carry it: compressed, in
        // lower case, and an IPv4-mapped address as the IPv4 address it
        // stands for. IPv4 text and a final dot stay as written.
        ParseCase{"||[::ffff:141.98.82.232]^", M::HostRule, std::nullopt, "141.98.82.232"},
        ParseCase{"||[::FFFF:8D62:52E8]:8080/x", M::Plain | kHostAnchor, ":8080/x", "141.98.82.232"},
        ParseCase{"||[64:ff9b::8d62:52e8]^", M::HostRule, std::nullopt, "[64:ff9b::8d62:52e8]"},
        ParseCase{"||[0:0::1]^", M::HostRule, std::nullopt, "[::1]"},
        ParseCase{"||[2001:0DB8:0:0:0:0:0:7]:8080/x", M::Plain | kHostAnchor, ":8080/x", "[2001:db8::7]"},
        ParseCase{"||[2001:db8::zz]^", M::HostRule, std::nullopt, "[2001:db8::zz]"},
        ParseCase{"||142.91.159.", M::Plain | M::IsHostnameAnchor, std::nullopt, "142.91.159."},
        ParseCase{"||0x7f.1^", M::HostRule, std::nullopt, "0x7f.1"},
        ParseCase{"/Ads[A-Z]/$match-case", M::Plain | M::MatchCase | M::IsCompleteRegex,
                  "/Ads[A-Z]/", std::nullopt},
        ParseCase{"|https://ads.example/", M::Plain | M::IsLeftAnchor,
                  "https://ads.example/", std::nullopt},
        ParseCase{"/banner.js|", M::Plain | M::IsRightAnchor, "/banner.js", std::nullopt},
        ParseCase{"|https://ads.example/x.js|", M::Plain | M::IsLeftAnchor | M::IsRightAnchor,
                  "https://ads.example/x.js", std::nullopt},
        ParseCase{"*/ads/*", M::Plain, "/ads/", std::nullopt},
        ParseCase{"|*ad^", M::Plain | M::IsRegex, "ad^", std::nullopt},
        ParseCase{"*", M::Plain | M::IsRegex, std::nullopt, std::nullopt},
        // Scheme-only patterns become scheme bits.
        ParseCase{"|https://$image", kParties | M::FromHttps | M::FromImage,
                  std::nullopt, std::nullopt},
        ParseCase{"|http://$script", kParties | M::FromHttp | M::FromScript,
                  std::nullopt, std::nullopt},
        ParseCase{"|ws://$third-party", M::Plain & ~(M::FromHttp | M::FromHttps | M::FirstParty),
                  std::nullopt, std::nullopt},
        // Exceptions and request types.
        ParseCase{"@@||cdn.example/widget.js$script,domain=site.example",
                  kPlainWithoutTypes | kHostAnchor | M::FromScript | M::IsException,
                  "/widget.js", "cdn.example"},
        ParseCase{"||ads.example^$image,~image", M::HostRule & ~(M::FromImage | M::FromDocument),
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$~image", M::HostRule & ~(M::FromImage | M::FromDocument),
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$image,script",
                  kHostRuleWithoutTypes | M::FromImage | M::FromScript,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$document", kHostRuleWithoutTypes | M::FromDocument,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$all", M::HostRule, std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$all,~script", M::HostRule & ~M::FromScript,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$~third-party", M::HostRule & ~M::ThirdParty,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$1p", M::HostRule & ~M::ThirdParty, std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$~1p", M::HostRule & ~M::FirstParty, std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$important", M::HostRule | M::IsImportant,
                  std::nullopt, "ads.example"},
        // Methods.
        ParseCase{"||ads.example^$method=get|~post", M::HostRule | M::MethodGet,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$method=~POST", M::HostRule | M::MethodGet | M::MethodHead,
                  std::nullopt, "ads.example"},
        ParseCase{"||ads.example^$method=Head|put", M::HostRule | M::MethodHead,
                  std::nullopt, "ads.example"},
        // Modifiers and flags.
        ParseCase{"||ads.example^$csp", M::HostRule, std::nullopt, "ads.example", F::Csp},
        ParseCase{"||ads.example^$csp=script-src 'none'", M::HostRule, std::nullopt, "ads.example",
                  F::Csp},
        ParseCase{"/ads.js$csp=script-src 'none'", M::Plain | M::FromDocument,
                  "/ads.js", std::nullopt, F::Csp},
        ParseCase{"||ads.example^$redirect=noop.js", M::HostRule, std::nullopt, "ads.example",
                  F::Redirect | F::RedirectAlsoBlocks},
        ParseCase{"||ads.example^$rewrite=noop.js", M::HostRule, std::nullopt, "ads.example",
                  F::Redirect | F::RedirectAlsoBlocks},
        ParseCase{"||ads.example^$redirect-rule=noop.js", M::HostRule, std::nullopt, "ads.example",
                  F::Redirect},
        ParseCase{"||ads.example^$removeparam=utm_source-1",
                  kHostRuleWithoutTypes | M::FromSubdocument | M::FromXmlHttpRequest |
                      M::FromDocument,
                  std::nullopt, "ads.example", F::RemoveParam},
        ParseCase{"$removeparam=gclid,image", kPlainWithoutTypes | M::FromImage,
                  std::nullopt, std::nullopt, F::RemoveParam},
        ParseCase{"@@||site.example^$generichide", M::HostRule | M::IsException,
                  std::nullopt, "site.example", F::GenericHide},
        ParseCase{"@@||site.example^$ghide,~image",
                  (M::HostRule | M::IsException) & ~(M::FromImage | M::FromDocument),
                  std::nullopt, "site.example", F::GenericHide},
        ParseCase{"||ads.example^$badfilter", M::HostRule, std::nullopt, "ads.example",
                  F::BadFilter}));

struct ErrorCase {
  const char* line;
  NetworkFilterError error;
};

class RejectsRule : public testing::TestWithParam<ErrorCase> {};

TEST_P(RejectsRule, WithItsKind) {
  const ErrorCase& c = GetParam();
  auto parsed = NetworkFilter::parse(c.line, false);
  ASSERT_FALSE(parsed.ok()) << c.line;
  // Names are compared instead of enum values, so a mismatch prints both kinds as text.
  EXPECT_EQ(network_filter_error_name(parsed.error()), network_filter_error_name(c.error)) << c.line;
}

using E = NetworkFilterError;
// Option names are case-sensitive ("Image"). An empty option list, a trailing comma or a bare "~"
// is an unknown option, and "~~rewrite" still counts as negated. "method" without a value, and
// "method=put|patch" with no known method, are unknown options too. A domain list holding only
// "/…/" entries gives NoSupportedDomains, and match-case needs a "/…/" pattern.
INSTANTIATE_TEST_SUITE_P(
    Table, RejectsRule,
    testing::Values(
        ErrorCase{"||a.example^$~badfilter", E::NegatedBadFilter},
        ErrorCase{"||a.example^$~important", E::NegatedImportant},
        ErrorCase{"/a/$~match-case", E::NegatedMatchCase},
        ErrorCase{"||a.example^$~redirect=noop.js", E::NegatedRedirect},
        ErrorCase{"||a.example^$~~rewrite=noop.js", E::NegatedRedirect},
        ErrorCase{"||a.example^$~redirect-rule=noop.js", E::NegatedRedirect},
        ErrorCase{"||a.example^$~tag=x", E::NegatedTag},
        ErrorCase{"@@||a.example^$~generichide", E::NegatedGenericHide},
        ErrorCase{"@@||a.example^$~ghide", E::NegatedGenericHide},
        ErrorCase{"||a.example^$~document", E::NegatedDocument},
        ErrorCase{"||a.example^$~doc", E::NegatedDocument},
        ErrorCase{"||a.example^$~all", E::NegatedAll},
        ErrorCase{"||a.example^$generichide", E::GenericHideWithoutException},
        ErrorCase{"@@||a.example^$generichide,method=get", E::GenericHideWithMethod},
        ErrorCase{"@@||a.example^$generichide,method=~post", E::GenericHideWithMethod},
        ErrorCase{"||a.example^$redirect", E::EmptyRedirect},
        ErrorCase{"||a.example^$redirect=", E::EmptyRedirect},
        ErrorCase{"||a.example^$redirect-rule", E::EmptyRedirect},
        ErrorCase{"||a.example^$removeparam", E::EmptyRemoveParam},
        ErrorCase{"||a.example^$~removeparam=utm", E::NegatedRemoveParam},
        ErrorCase{"@@||a.example^$removeparam=utm", E::RemoveParamWithException},
        ErrorCase{"||a.example^$removeparam=/utm_.*/", E::InvalidRemoveParam},
        ErrorCase{"||a.example^$removeparam=utm=1", E::InvalidRemoveParam},
        ErrorCase{"||a.example^$redirect=noop.js,removeparam=utm", E::MultipleModifiers},
        ErrorCase{"||a.example^$csp=x,redirect-rule=noop.js", E::MultipleModifiers},
        ErrorCase{"||a.example^$unknown", E::UnknownOption},
        ErrorCase{"||a.example^$Image", E::UnknownOption},
        ErrorCase{"||a.example^$", E::UnknownOption},
        ErrorCase{"||a.example^$image,", E::UnknownOption},
        ErrorCase{"||a.example^$~", E::UnknownOption},
        ErrorCase{"||a.example^$method", E::UnknownOption},
        ErrorCase{"||a.example^$~method=get", E::UnknownOption},
        ErrorCase{"||a.example^$method=put|patch", E::UnknownOption},
        ErrorCase{"||xn--a.example^", E::Punycode},
        ErrorCase{"||a.example^$csp=default-src 'self',image", E::CspWithType},
        ErrorCase{"||a.example^$csp,document", E::CspWithType},
        ErrorCase{"||a.example^$~script,csp", E::CspWithType},
        ErrorCase{"||a.example/Path$match-case", E::MatchCaseWithoutRegex},
        ErrorCase{"||a.example^$domain=/regex/", E::NoSupportedDomains},
        ErrorCase{"||a.example^$domain=~/re/|/other/", E::NoSupportedDomains},
        // The first failing option decides.
        ErrorCase{"||a.example^$unknown,~important", E::UnknownOption},
        ErrorCase{"||a.example^$~important,unknown", E::NegatedImportant},
        // Option errors come before the whole-list checks and the pattern checks.
        ErrorCase{"/a$csp,image,~all", E::NegatedAll},
        ErrorCase{"/a$match-case,csp,image", E::CspWithType},
        ErrorCase{"||xn--a.example/Path$match-case", E::MatchCaseWithoutRegex}));

TEST(NetworkFilterParse, DomainOptionHashesEntriesInLowerCase) {
  // Host names ignore case: "B.example" is the same entry as "b.example".
  const NetworkFilter f = parse_ok("||a.example^$domain=b.example|~C.example|B.example|b.example");
  ASSERT_TRUE(f.opt_domains);
  // "b.example" and both "B.example" entries fold to one positive hash, and "~C.example" to the
  // negated hash of "c.example".
  EXPECT_EQ(*f.opt_domains, std::vector<std::uint64_t>{seahash("b.example")});
  EXPECT_EQ(f.opt_not_domains, std::vector<std::uint64_t>{seahash("c.example")});
  // An entity entry is hashed with its ".*".
  EXPECT_EQ(parse_ok("/a$domain=Publisher.*").opt_domains,
            std::vector<std::uint64_t>{seahash("publisher.*")});

  // A "/…/" entry is skipped when another entry is left; with no negated entry, opt_not_domains
  // stays absent.
  const NetworkFilter regex_skipped = parse_ok("||a.example^$domain=/re/|site.example");
  EXPECT_EQ(regex_skipped.opt_domains, std::vector<std::uint64_t>{seahash("site.example")});
  EXPECT_FALSE(regex_skipped.opt_not_domains);

  // "from=" is read like "domain="; with only negated entries, opt_domains stays absent.
  const NetworkFilter only_negated = parse_ok("||a.example^$from=~x.example");
  EXPECT_FALSE(only_negated.opt_domains);
  EXPECT_EQ(only_negated.opt_not_domains, std::vector<std::uint64_t>{seahash("x.example")});

  // An empty entry is a positive empty name; a "~" before the option name means nothing.
  EXPECT_EQ(parse_ok("/a$domain=").opt_domains, std::vector<std::uint64_t>{seahash("")});
  EXPECT_EQ(parse_ok("/a$~domain=x.example").opt_domains,
            std::vector<std::uint64_t>{seahash("x.example")});
}

// A page at an IPv4-mapped address is read as its IPv4 address, so an
// entry that names one is hashed as that address; other IPv6 entries stay
// as written.
TEST(NetworkFilterParse, DomainOptionNamesAMappedAddressByItsIpv4Address) {
  const NetworkFilter f = parse_ok("/a$domain=[::FFFF:8d62:52e8]|~[::ffff:0:8d62:52e8]|~[::]");
  // "[::FFFF:8d62:52e8]" is mapped and hashed as its IPv4 text. "[::ffff:0:8d62:52e8]" has another
  // prefix and "[::]" is not mapped, so both are hashed as written.
  EXPECT_EQ(f.opt_domains, std::vector<std::uint64_t>{seahash("141.98.82.232")});
  std::vector<std::uint64_t> not_domains = {seahash("[::ffff:0:8d62:52e8]"), seahash("[::]")};
  // opt_not_domains is kept in ascending hash order, so the expected list is sorted to match.
  std::sort(not_domains.begin(), not_domains.end());
  EXPECT_EQ(f.opt_not_domains, not_domains);
}

TEST(NetworkFilterParse, LaterDomainListReplacesEachNonEmptyHalf) {
  // The first list gives {a} and {~b}, the second {c} and nothing negated. Only the non-empty
  // positive half is replaced, leaving {c} and {~b}.
  const NetworkFilter f = parse_ok("/a$domain=a.example|~b.example,domain=c.example");
  EXPECT_EQ(f.opt_domains, std::vector<std::uint64_t>{seahash("c.example")});
  EXPECT_EQ(f.opt_not_domains, std::vector<std::uint64_t>{seahash("b.example")});
}

TEST(NetworkFilterParse, OptionValuesAndDebugText) {
  const std::string line = "||a.example^$redirect=noop.js:5,tag=first,tag=second";
  const NetworkFilter f = parse_ok(line, true);
  // The modifier value keeps ":5", and the last tag wins.
  EXPECT_EQ(f.modifier_option, "noop.js:5");
  EXPECT_EQ(f.tag, "second");
  EXPECT_EQ(f.raw_line, line);
  // id hashes the whole line whether or not debug keeps raw_line.
  EXPECT_EQ(f.id, seahash(line));

  const NetworkFilter plain = parse_ok(line, false);
  EXPECT_FALSE(plain.raw_line);
  EXPECT_EQ(plain.id, seahash(line));

  // "$tag" with no value gives an empty but present tag, while "$csp" with no value leaves
  // modifier_option absent.
  EXPECT_EQ(parse_ok("||a.example^$tag").tag, "");
  EXPECT_FALSE(parse_ok("||a.example^$csp").modifier_option);
  EXPECT_EQ(parse_ok("||a.example^$csp=script-src 'none'").modifier_option, "script-src 'none'");
  EXPECT_EQ(parse_ok("||a.example^$removeparam=utm_source").modifier_option, "utm_source");
  // A value given to an option that takes none is ignored.
  EXPECT_EQ(parse_ok("||a.example^$important=yes").mask, M::HostRule | M::IsImportant);
}

TEST(NetworkFilterParse, OptionsStartAtTheLastDollar) {
  // Options start after the last "$", so "/ad$script.js" is the pattern and "image" the only
  // option.
  const NetworkFilter f = parse_ok("/ad$script.js$image");
  EXPECT_EQ(f.pattern, FilterPattern::one("/ad$script.js"));
  EXPECT_EQ(f.mask, kPlainWithoutTypes | M::FromImage);
  // "@@" alone is an exception that matches everything.
  const NetworkFilter all = parse_ok("@@");
  EXPECT_EQ(all.mask, M::Plain | M::IsException);
  EXPECT_TRUE(all.pattern.is_empty());
}

TEST(NetworkFilterIdentity, IgnoresBadFilterTagAndRawLine) {
  // A rule and its "$badfilter" form share one identity wherever "badfilter" sits among the
  // options. Forms that differ only in tag or in kept text share it too.
  const std::uint64_t base = parse_ok("||a.example^$third-party").identity();
  EXPECT_EQ(parse_ok("||a.example^$third-party,badfilter").identity(), base);
  EXPECT_EQ(parse_ok("||a.example^$badfilter,third-party", true).identity(), base);
  EXPECT_EQ(parse_ok("||a.example^$third-party,tag=x").identity(), base);

  // Everything else takes part.
  const char* different[] = {
      "||a.example^",                            // mask
      "||b.example^$third-party",                // host
      "||a.example/x^$third-party",              // pattern
      "||a.example^$third-party,domain=x.example",  // domains
      "||a.example^$third-party,domain=~x.example",
      "||a.example^$third-party,redirect=a.js",  // flags and modifier
      "||a.example^$third-party,redirect=b.js",
      "||a.example^$third-party,redirect-rule=a.js",
  };
  // Each new identity is checked against every earlier one, so all nine values differ pairwise.
  std::vector<std::uint64_t> seen = {base};
  for (const char* line : different) {
    const std::uint64_t id = parse_ok(line).identity();
    for (std::uint64_t other : seen) EXPECT_NE(id, other) << line;
    seen.push_back(id);
  }
}

TEST(NetworkFilterIdentity, FollowsTheFoldingRule) {
  NetworkFilter f;
  f.mask = M::Plain;
  f.flags = F::BadFilter | F::Csp;
  const std::uint64_t k = 0xf1357aea2e62a9c5ULL;
  // Starting at 0, the fold adds the mask, the flags with BadFilter cleared, and 0 for each absent
  // domain list, multiplying by k after each add in 64-bit wrapping arithmetic. With no host and
  // an empty pattern, nothing else enters. The result is rotated left by 26 bits, as 26 + 38 = 64.
  std::uint64_t h = 0;
  h = (h + M::Plain) * k;
  h = (h + F::Csp) * k;
  h = (h + 0) * k;  // no domains
  h = (h + 0) * k;  // no negated domains
  EXPECT_EQ(f.identity(), (h << 26) | (h >> 38));

  // A pattern of one string and a fused pattern holding the same string differ.
  NetworkFilter one = f;
  one.pattern = FilterPattern::one("ab");
  NetworkFilter several = f;
  several.pattern = FilterPattern::several({"ab"});
  // FilterPattern::one and FilterPattern::several hash differently even for the same single
  // string, and either differs from the empty pattern.
  EXPECT_NE(one.identity(), several.identity());
  EXPECT_NE(one.identity(), f.identity());
}

TEST(MethodList, ReadsKnownMethodsInAnyCase) {
  using P = MethodListEntry;
  // Empty entries from "||" are skipped, unknown names "put" and "x" are dropped, and names match
  // in any case. "~" marks an entry false.
  EXPECT_EQ(parse_method_list("get|~POST||Head|put|~x"),
            (std::vector<P>{{true, FilterMethod::Get}, {false, FilterMethod::Post},
                            {true, FilterMethod::Head}}));
  EXPECT_TRUE(parse_method_list("").empty());
  // A doubled "~" leaves no known name, so nothing is read.
  EXPECT_TRUE(parse_method_list("~~get").empty());
}

TEST(RemoveParamValue, LettersDigitsUnderscoreAndHyphenOnly) {
  // "utm_source-1" shows lower-case letters, digits, "_" and "-" passing. An empty value, a space,
  // a newline and a non-ASCII letter fail.
  EXPECT_TRUE(is_valid_removeparam_value("utm_source-1"));
  EXPECT_FALSE(is_valid_removeparam_value(""));
  EXPECT_FALSE(is_valid_removeparam_value("a b"));
  EXPECT_FALSE(is_valid_removeparam_value("é"));
  EXPECT_FALSE(is_valid_removeparam_value("a\nb"));
}

}  // namespace
}  // namespace tessary::filter_engine
