/*
 * Tests reading the open DNS mode list from JSON: the start list, both record forms in their
 * order, the empty array, and inputs that must be refused.
 */
#include "dns/open_modes.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::dns {
namespace {

using profiles::DnsMode;

// Parses the test text, failing the test on bad JSON and going on with a default value.
json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? std::move(value).value() : json::Value();
}

TEST(OpenModes, StartsWithSystemAlone) {
  EXPECT_EQ(initial_open_dns_modes(), OpenDnsModes{DnsMode::system()});
}

// A system mode that carries a resolver_url still reads equal to system(), and duplicates are
// kept.
TEST(OpenModes, ReadsObjectAndArrayFormsInOrderWithDuplicates) {
  auto modes = open_dns_modes_from_value(parsed(
      R"([{"mode":"system"},{"resolver_url":"R","mode":"doh_strict"},["doh_attempt","A"],)"
      R"(["vesk_dns"],{"mode":"system","resolver_url":"dropped"},{"mode":"system"}])"));
  ASSERT_TRUE(modes.ok()) << modes.error().to_string();
  const OpenDnsModes expected = {DnsMode::system(),         DnsMode::doh_strict("R"),
                                 DnsMode::doh_attempt("A"), DnsMode::vesk_dns(),
                                 DnsMode::system(),         DnsMode::system()};
  EXPECT_EQ(*modes, expected);
}

TEST(OpenModes, EmptyArrayGivesSystemAlone) {
  auto modes = open_dns_modes_from_value(parsed("[]"));
  ASSERT_TRUE(modes.ok());
  EXPECT_EQ(*modes, OpenDnsModes{DnsMode::system()});
}

// Covers input that is not an array, a doh_attempt without its resolver, a wrongly cased mode, a
// null element, a short array form and a resolver that is not text.
TEST(OpenModes, RefusesWhatCannotBeRead) {
  for (const char* text : {"null", "{}", R"({"mode":"system"})", R"("system")", "7",
                           R"([{"mode":"doh_attempt"}])", R"([{"mode":"System"}])",
                           R"([{"mode":"system"},null])", R"([["doh_strict"]])",
                           R"([{"mode":"doh_strict","resolver_url":5}])"}) {
    EXPECT_FALSE(open_dns_modes_from_value(parsed(text)).ok()) << text;
  }
}

}  // namespace
}  // namespace tessary::dns
