/*
 * Tests the choice of the strictest open DNS mode over a table of lists, the strictness ranks
 * themselves, and that the answer is a copy that outlives its list.
 */
#include "dns/effective_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessary::dns {
namespace {

struct ChoiceCase {
  const char* name;
  std::vector<DnsMode> open;
  DnsMode expected;
};

// Lets gtest print a case by its name alone instead of its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class EffectiveModeTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(EffectiveModeTest, PicksTheStrictestOpenMode) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(effective_dns_mode(c.open), c.expected);
}

// Each case lists the open modes and the mode expected. The last argument names each generated
// test after the case's name, so names must be unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Lists, EffectiveModeTest,
    testing::Values(
        ChoiceCase{"empty", {}, DnsMode::system()},
        ChoiceCase{"only_system", {DnsMode::system(), DnsMode::system()}, DnsMode::system()},
        ChoiceCase{"first_of_equal_resolvers",
                   {DnsMode::doh_attempt("https://a/"), DnsMode::doh_attempt("https://b/")},
                   DnsMode::doh_attempt("https://a/")},
        ChoiceCase{"first_of_equal_strict",
                   {DnsMode::doh_strict("A"), DnsMode::system(), DnsMode::doh_strict("B")},
                   DnsMode::doh_strict("A")},
        // vesk_dns has the higher code, doh_strict the higher strictness.
        ChoiceCase{"vesk_over_doh_attempt", {DnsMode::vesk_dns(), DnsMode::doh_attempt("R")},
                   DnsMode::vesk_dns()},
        ChoiceCase{"doh_attempt_over_system", {DnsMode::system(), DnsMode::doh_attempt("")},
                   DnsMode::doh_attempt("")},
        ChoiceCase{"doh_strict_last_wins_all",
                   {DnsMode::system(), DnsMode::vesk_dns(), DnsMode::doh_attempt("A"),
                    DnsMode::doh_strict("R")},
                   DnsMode::doh_strict("R")},
        ChoiceCase{"doh_strict_first_stays",
                   {DnsMode::doh_strict("R"), DnsMode::vesk_dns(), DnsMode::doh_attempt("A")},
                   DnsMode::doh_strict("R")}),
    [](const testing::TestParamInfo<ChoiceCase>& case_info) { return std::string(case_info.param.name); });

// Checks the ranks directly, because they do not follow the order of the kind codes.
TEST(EffectiveMode, StrictnessIsNotTheKindCode) {
  EXPECT_EQ(dns_mode_strictness(DnsMode::Kind::System), 0);
  EXPECT_EQ(dns_mode_strictness(DnsMode::Kind::DohAttempt), 1);
  EXPECT_EQ(dns_mode_strictness(DnsMode::Kind::VeskDns), 2);
  EXPECT_EQ(dns_mode_strictness(DnsMode::Kind::DohStrict), 3);
}

// Overwrites the list's resolver text and then clears the list, yet the chosen mode still equals
// the first mode, so it shares no storage with the list.
TEST(EffectiveMode, ResultIsIndependentOfTheList) {
  std::vector<DnsMode> open = {DnsMode::doh_strict("https://resolver.example/dns-query")};
  const DnsMode chosen = effective_dns_mode(open);
  open.front().resolver_url.assign(200, 'x');
  open.clear();
  EXPECT_EQ(chosen, DnsMode::doh_strict("https://resolver.example/dns-query"));
}

}  // namespace
}  // namespace tessary::dns
