/*
 * Checks that parse_ip_address accepts only strict address texts and that ip_address_text writes
 * the standard form. Further tests check bit lengths, byte layout and the refusal of an embedded
 * NUL.
 */
#include "proxy/ip_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::proxy {
namespace {

struct TextCase {
  const char* input;
  const char* text;  // nullptr: refused
};

class IpAddressTest : public testing::TestWithParam<TextCase> {};

TEST_P(IpAddressTest, ParsesStrictFormsAndWritesStandardText) {
  const TextCase& c = GetParam();
  const std::optional<IpAddress> address = parse_ip_address(c.input);
  // A null expected text means the input must be refused, and nothing is written.
  if (c.text == nullptr) {
    EXPECT_FALSE(address.has_value()) << c.input;
    return;
  }
  ASSERT_TRUE(address.has_value()) << c.input;
  EXPECT_EQ(ip_address_text(*address), c.text) << c.input;
}

// Each accepted input is compared with the text written back, so the table covers parsing and
// writing together. Upper-case hex and leading zeros in IPv6 groups are accepted on input and
// dropped on output.
INSTANTIATE_TEST_SUITE_P(
    Texts, IpAddressTest,
    testing::Values(
        TextCase{"10.0.0.1", "10.0.0.1"}, TextCase{"0.0.0.0", "0.0.0.0"},
        TextCase{"255.255.255.255", "255.255.255.255"}, TextCase{"::1", "::1"},
        TextCase{"::", "::"}, TextCase{"1::", "1::"}, TextCase{"fe80::", "fe80::"},
        TextCase{"2001:DB8:0:0:0:0:2:1", "2001:db8::2:1"},
        TextCase{"0001:0002::", "1:2::"},
        // A lone zero group stays; the longest run is compressed, the
        // first of two equal runs.
        TextCase{"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        TextCase{"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
        TextCase{"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        TextCase{"1:0:0:0:0:0:0:0", "1::"},
        // IPv4-mapped addresses keep a dotted tail; other embedded ones do not.
        TextCase{"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
        TextCase{"::ffff:c000:0201", "::ffff:192.0.2.1"},
        TextCase{"::1.2.3.4", "::102:304"},
        TextCase{"", nullptr}, TextCase{"256.0.0.1", nullptr}, TextCase{"1.2.3", nullptr},
        TextCase{"01.2.3.4", nullptr}, TextCase{"0x1.2.3.4", nullptr},
        TextCase{" 1.2.3.4", nullptr}, TextCase{"1.2.3.4 ", nullptr},
        TextCase{"10.0.0.0/8", nullptr}, TextCase{"[::1]", nullptr},
        TextCase{"fe80::1%eth0", nullptr}, TextCase{"1:2:3:4:5:6:7:8:9", nullptr},
        TextCase{"12345::", nullptr}, TextCase{"1:::2", nullptr},
        TextCase{"localhost", nullptr}));

TEST(IpAddress, FamilyDecidesTheBitLength) {
  EXPECT_EQ(parse_ip_address("1.2.3.4")->bit_length(), 32u);
  // A dotted tail still makes an IPv6 address, so its length is 128.
  EXPECT_EQ(parse_ip_address("::1.2.3.4")->bit_length(), 128u);
  EXPECT_EQ(*parse_ip_address("fe80::"), IpAddress::v6({0xfe80, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(*parse_ip_address("172.16.0.9"), IpAddress::v4(172, 16, 0, 9));
}

TEST(IpAddress, EmbeddedNulIsRefused) {
  // The string's length of 8 includes the NUL, so the parser sees it after a valid address and
  // must refuse.
  EXPECT_FALSE(parse_ip_address(std::string("1.2.3.4\0", 8)).has_value());
}

}  // namespace
}  // namespace tessary::proxy
