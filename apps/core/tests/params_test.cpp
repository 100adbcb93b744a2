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
  std::string i64;  // what the reader makes of key "k"
};

// Whole numbers only, within 64 bits with sign: a number the reader would
// have to round, clamp or wrap is refused, as is every other JSON kind.
TEST(CheckedParams, NumbersAreWholeAndWithinTheirType) {
  const std::string bad = "Invalid parameter `k`.";
  const NumberCase cases[] = {
      {"{}", "absent"},
      {R"({"k":null})", "absent"},
      {R"({"k":0})", "0"},
      {R"({"k":-0})", bad},  // the JSON reader keeps it as a float
      {R"({"k":60})", "60"},
      {R"({"k":-5})", "-5"},
      {R"({"k":9223372036854775807})", "9223372036854775807"},
      {R"({"k":-9223372036854775808})", "-9223372036854775808"},
      {R"({"k":9223372036854775808})", bad},
      {R"({"k":18446744073709551615})", bad},
      {R"({"k":18446744073709551616})", bad},
      {R"({"k":-9223372036854775809})", bad},
      {R"({"k":1.5})", bad},
      {R"({"k":5.0})", bad},
      {R"({"k":1e3})", bad},
      {R"({"k":"5"})", bad},
      {R"({"k":true})", bad},
      {R"({"k":[5]})", bad},
      {R"({"k":{"k":5}})", bad},
  };
  for (const NumberCase& c : cases) {
    const json::Value params = params_of(c.params);
    EXPECT_EQ(outcome(checked_i64_param(params, "k")), c.i64) << c.params;
  }
}

}  // namespace
}  // namespace tessary::core
