/*
 * Checks that has_ace_label reports "xn--", in any letter case, only where it opens a label: at
 * the start of the domain or right after a dot, even with nothing following it.
 */
#include "common/idna.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

struct AceCase {
  std::string_view domain;
  bool has_ace_label;
};

constexpr AceCase kAceCases[] = {
    {"xn--nxasmq6b.com", true},
    {"www.xn--nxasmq6b.com", true},
    {"a.b.XN--ab", true},
    {"Xn--", true},
    {".xn--", true},
    {"example.com", false},
    {"", false},
    {"xn-", false},
    {"xn-.com", false},
    {"axn--b.com", false},   // "xn--" inside a label
    {"a.bxn--c", false},
    {"x.n--a", false},
    {"xn_-a.com", false},
    {"a.xn-", false},
};

TEST(HasAceLabel, FindsThePrefixAtTheStartOfALabelOnly) {
  for (const AceCase& c : kAceCases) {
    EXPECT_EQ(has_ace_label(c.domain), c.has_ace_label) << c.domain;
  }
}

}  // namespace
}  // namespace tessary
