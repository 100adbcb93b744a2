#include "core/params.h"

#include <gtest/gtest.h>

#include "profile_types/profile_type.h"

namespace tessary::core {
namespace {

json::Value params_of(const std::string& text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? std::move(*parsed) : json::Value();
}

// What a checked reader made of one params object: "absent", the value as
// text, or the error message.
template <class T>
std::string outcome(const Result<std::optional<T>>& read) {
  if (!read.ok()) {
    EXPECT_EQ(read.error().code, ErrorCode::ProtocolViolation);
    EXPECT_TRUE(read.error().diagnostics.empty());
    return read.error().message;
  }
  if (!*read) return "absent";
  if constexpr (std::is_same_v<T, bool>) {
    return **read ? "true" : "false";
  } else if constexpr (std::is_same_v<T, profiles::ProfileType>) {
    return std::string(profiles::profile_type_name(**read));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(**read);
  } else {
    return std::string(**read);
  }
}

struct Case {
  std::string params;
  std::string text, flag, type;  // what each reader makes of key "k"
};

TEST(CheckedParams, NullIsAbsentAndAnythingUnreadableIsRefused) {
  const std::string bad = "Invalid parameter `k`.";
  const Case cases[] = {
      {"{}", "absent", "absent", "absent"},
      {"null", "absent", "absent", "absent"},
      {"[1]", "absent", "absent", "absent"},
      {R"({"k":null})", "absent", "absent", "absent"},
      {R"({"k":"hardened"})", "hardened", bad, "hardened"},
      {R"({"k":{"work":null}})", bad, bad, "work"},
      {R"({"k":""})", "", bad, bad},
      {R"({"k":"false"})", "false", bad, bad},
      {R"({"k":false})", bad, "false", bad},
      {R"({"k":true})", bad, "true", bad},
      {R"({"k":0})", bad, bad, bad},
      {R"({"k":7.5})", bad, bad, bad},
      {R"({"k":["a"]})", bad, bad, bad},
      {R"({"k":{}})", bad, bad, bad},
      {R"({"k":"Hardened"})", "Hardened", bad, bad},
      // A repeated key counts with its later value.
      {R"({"k":1,"k":null})", "absent", "absent", "absent"},
  };
  for (const Case& c : cases) {
    const json::Value params = params_of(c.params);
    EXPECT_EQ(outcome(checked_str_param(params, "k")), c.text) << c.params;
    EXPECT_EQ(outcome(checked_bool_param(params, "k")), c.flag) << c.params;
    EXPECT_EQ(outcome(checked_param<profiles::ProfileType>(params, "k",
                                                           profiles::parse_profile_type)),
              c.type)
        << c.params;
  }
}

struct NumberCase {
  std::string params;
  std::string i64, u64;  // what each reader makes of key "k"
};

// A number is read by its value, however it is written, and only when that
// value is a whole number within the type: a number the reader would have to
// round, clamp or wrap is refused, as is every other JSON kind. The optional
// readers see the same values and take every refusal as absent.
TEST(CheckedParams, NumbersAreReadByTheirWholeValueWithinTheirType) {
  const std::string bad = "Invalid parameter `k`.";
  const NumberCase cases[] = {
      {"{}", "absent", "absent"},
      {R"({"k":null})", "absent", "absent"},
      {R"({"k":0})", "0", "0"},
      {R"({"k":-0})", "0", "0"},
      {R"({"k":-0.0})", "0", "0"},
      {R"({"k":60})", "60", "60"},
      {R"({"k":60.0})", "60", "60"},
      {R"({"k":6e1})", "60", "60"},
      {R"({"k":6E+1})", "60", "60"},
      {R"({"k":600e-1})", "60", "60"},
      {R"({"k":8.443e3})", "8443", "8443"},
      {R"({"k":-5})", "-5", bad},
      {R"({"k":-5.0})", "-5", bad},
      {R"({"k":-5e0})", "-5", bad},
      {R"({"k":9223372036854775807})", "9223372036854775807", "9223372036854775807"},
      {R"({"k":-9223372036854775808})", "-9223372036854775808", bad},
      {R"({"k":9223372036854775808})", bad, "9223372036854775808"},
      {R"({"k":18446744073709551615})", bad, "18446744073709551615"},
      {R"({"k":18446744073709551616})", bad, bad},
      {R"({"k":-9223372036854775809})", bad, bad},
      // Written with a fraction or an exponent, a whole number is read up to
      // 2^53, where a double stops naming one integer; whole-ness and value
      // come from the digits as written, not from the double.
      {R"({"k":9007199254740992.0})", "9007199254740992", "9007199254740992"},
      {R"({"k":-9007199254740992.0})", "-9007199254740992", bad},
      {R"({"k":9007199254740994.0})", bad, bad},
      {R"({"k":9007199254740993.0})", bad, bad},
      {R"({"k":9.007199254740993e15})", bad, bad},
      {R"({"k":8658459613685833.0})", "8658459613685833", "8658459613685833"},
      {R"({"k":443.000000000000000000000})", "443", "443"},
      {R"({"k":443.0000000000000001})", bad, bad},
      {R"({"k":-443.0000000000000001})", bad, bad},
      {R"({"k":0.9999999999999999999})", bad, bad},
      {R"({"k":1e-400})", bad, bad},
      {R"({"k":0e99999999999})", "0", "0"},
      {R"({"k":1e19})", bad, bad},
      {R"({"k":1e300})", bad, bad},
      {R"({"k":1.5})", bad, bad},
      {R"({"k":-1.5})", bad, bad},
      {R"({"k":8443.5})", bad, bad},
      {R"({"k":1e-3})", bad, bad},
      {R"({"k":"5"})", bad, bad},
      {R"({"k":true})", bad, bad},
      {R"({"k":[5]})", bad, bad},
      {R"({"k":{"k":5}})", bad, bad},
  };
  const auto as_optional = [&](auto read) -> std::string {
    return read ? std::to_string(*read) : "absent";
  };
  for (const NumberCase& c : cases) {
    const json::Value params = params_of(c.params);
    EXPECT_EQ(outcome(checked_i64_param(params, "k")), c.i64) << c.params;
    EXPECT_EQ(outcome(checked_u64_param(params, "k")), c.u64) << c.params;
    EXPECT_EQ(as_optional(optional_i64_param(params, "k")), c.i64 == bad ? "absent" : c.i64) << c.params;
    EXPECT_EQ(as_optional(optional_u64_param(params, "k")), c.u64 == bad ? "absent" : c.u64) << c.params;
  }
}

}  // namespace
}  // namespace tessary::core
