#include "common/dns_name.h"

#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace tessary {
namespace {

constexpr DnsLabelRules kDns{};
constexpr DnsLabelRules kNoEdgeHyphens{.hyphen_at_label_ends = false};
constexpr DnsLabelRules kLongLabels{.longest_label = kLongestDomainName};

// Labels of 63 bytes joined by dots, `total` bytes in all.
std::string name_of_length(std::size_t total) {
  std::string out;
  while (out.size() < total) {
    if (!out.empty()) out += '.';
    out.append(std::min(kLongestDnsLabel, total - out.size()), 'a');
  }
  return out;
}

// The first fault wins: the length of the whole name before any label, and
// the labels from left to right, each checked whole before the next.
TEST(DnsName, FirstFaultUnderEachRuleSet) {
  using enum DnsNameFault;
  struct Case {
    std::string name;
    DnsLabelRules rules;
    std::optional<DnsNameFault> fault;
  };
  const Case cases[] = {
      {"proxy.corp", kDns, std::nullopt},
      {"My_Host-1.LAN", kDns, std::nullopt},
      {"10.0.0.1", kDns, std::nullopt},  // an address passes: callers tell them apart
      {"-a.b-", kDns, std::nullopt},
      {name_of_length(253), kDns, std::nullopt},
      {"", kDns, Empty},
      {name_of_length(254), kDns, TooLong},
      {std::string(254, 'a') + "..", kDns, TooLong},
      {".", kDns, EmptyLabel},
      {"a..b", kDns, EmptyLabel},
      {".proxy.corp", kDns, EmptyLabel},
      {"proxy.corp.", kDns, EmptyLabel},  // a final dot is the caller's to drop
      {std::string(64, 'x') + ".corp", kDns, LongLabel},
      {std::string(64, 'x') + ".corp", kLongLabels, std::nullopt},
      {std::string(253, 'x'), kLongLabels, std::nullopt},
      {"a b.corp", kDns, LabelCharacter},
      {"*.corp", kDns, LabelCharacter},
      {std::string("a\0b", 3), kDns, LabelCharacter},
      {"b\xC3\xBC" "cher.de", kDns, LabelCharacter},
      {"a;b", kLongLabels, LabelCharacter},
      {"-a.b", kNoEdgeHyphens, LabelEdgeHyphen},
      {"a.b-", kNoEdgeHyphens, LabelEdgeHyphen},
      {"a-b.c", kNoEdgeHyphens, std::nullopt},
      {"-a.b c", kNoEdgeHyphens, LabelEdgeHyphen},  // the first label is judged whole first
      {"a.b c.-d", kNoEdgeHyphens, LabelCharacter},
      {"a..b c", kDns, EmptyLabel},
      {std::string(64, 'x') + ".a b", kDns, LongLabel},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dns_name_fault(c.name, c.rules), c.fault) << testing::PrintToString(c.name);
    EXPECT_EQ(is_dns_name(c.name, c.rules), !c.fault.has_value()) << testing::PrintToString(c.name);
  }
}

}  // namespace
}  // namespace tessary
