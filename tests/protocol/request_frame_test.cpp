// The request line, the response line and the error object, seen from the
// outside: whole lines in, whole lines out.
#include <gtest/gtest.h>

#include <string>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Feeds request lines to the core on stdin and checks stdout line by line. Each non-blank line
// must yield exactly one response line; blank lines yield none. The parameterized RequestLine
// suite runs each case from line_cases in its own process through run_core. After mask_ids, it
// compares the whole output with a line built by malformed, health or the shared error helpers;
// malformed wraps a reader message in a critical ProtocolViolation with id "unknown" and the
// restart action. The RequestLoop tests send several lines to one process, or drive a CoreSession,
// to check ordering, recovery after bad lines, nesting and size limits, repeated keys, and how the
// loop ends.
std::string malformed(const std::string& what) {
  return error_line("unknown", "ProtocolViolation", "Malformed request: " + what, "critical", kRestartAction);
}
// The answer after the id, closing brace included. health prepends the id, so any change in the
// engine counts breaks every case that expects a health line.
const std::string kHealth =
    "\"result\":{\"engine\":{\"allow_rules\":0,\"lists_loaded\":1,\"network_rules\":276,\"user_rules\":0},\"ok\":true}}";
std::string health(const std::string& id) { return "{\"id\":\"" + id + "\"," + kHealth; }

// One single-line run: the case name becomes the gtest name, so it must be unique and use only
// letters, digits and underscores.
struct LineCase {
  const char* name;
  std::string input;     // one request line, without its "\n"
  std::string expected;  // the response line; empty: no response at all
};

// Columns count bytes from 1. In trailing_characters, the 10-byte {"id":"1", plus the 22-byte
// method field, the closing brace and a space put the x at column 35. The no-break space after the
// brace starts at column 34.
std::vector<LineCase> line_cases() {
  const std::string h = R"("method":"core.health")";
  // A line of no-break spaces alone counts as blank and gets no answer. The same spaces before a
  // request are not skipped: the request fails at column 1.
  return {
      // Blank lines are skipped.
      {"empty", "", ""},
      {"blanks_and_tabs", " \t \t", ""},
      {"carriage_return_only", "\r", ""},
      {"no_break_spaces", "\xC2\xA0\xE3\x80\x80\xC2\x85", ""},
      // The request forms.
      {"object", R"({"id":"1",)" + h + "}", health("1")},
      {"leading_blanks", "   \t{\"id\":\"1\"," + h + "}", health("1")},
      {"keys_in_any_order_and_extra_key", R"({"x":[1,{"y":null}],)" + h + R"(,"id":"2"})", health("2")},
      {"array_two_elements", R"(["3","core.health"])", health("3")},
      {"array_three_elements", R"(["4","core.health",{"a":1}])", health("4")},
      {"empty_id", R"({"id":"",)" + h + "}", health("")},
      {"id_escaping", R"({"id":"a\"b\\c\td\u0001\/",)" + h + "}",
       "{\"id\":\"a\\\"b\\\\c\\td\\u0001/\"," + kHealth},
      {"escaped_key", R"({"i\u0064":"5",)" + h + "}", health("5")},
      // Reader errors, each with its text and column.
      {"leading_no_break_space", "\xC2\xA0{\"id\":\"1\"," + h + "}", malformed("expected value at line 1 column 1")},
      {"eof_in_object", R"({"id":"1")", malformed("EOF while parsing an object at line 1 column 9")},
      {"eof_in_string", R"({"id":"1)", malformed("EOF while parsing a string at line 1 column 8")},
      {"eof_in_list", R"(["1","core.health",[1)", malformed("EOF while parsing a list at line 1 column 21")},
      {"eof_in_value", R"({"id":)", malformed("EOF while parsing a value at line 1 column 6")},
      {"expected_colon", R"({"id" "1"})", malformed("expected `:` at line 1 column 7")},
      {"expected_comma_object", R"({"id":"1" "method":"x"})", malformed("expected `,` or `}` at line 1 column 11")},
      {"expected_comma_list", R"({"id":"1",)" + h + R"(,"params":[1 2]})", malformed("expected `,` or `]` at line 1 column 46")},
      {"misspelt_true", R"({"id":"1",)" + h + R"(,"params":tru})", malformed("expected ident at line 1 column 46")},
      {"key_not_string", R"({id:"1"})", malformed("key must be a string at line 1 column 2")},
      {"invalid_escape", R"({"id":"\x"})", malformed("invalid escape at line 1 column 9")},
      {"invalid_number", R"({"id":"1",)" + h + R"(,"params":01})", malformed("invalid number at line 1 column 44")},
      {"number_out_of_range", R"({"id":"1",)" + h + R"(,"params":1e999})", malformed("number out of range at line 1 column 47")},
      {"lone_trailing_surrogate", R"({"id":"\udc00"})", malformed("lone leading surrogate in hex escape at line 1 column 13")},
      {"lone_leading_surrogate", R"({"id":"\ud800x"})", malformed("unexpected end of hex escape at line 1 column 14")},
      {"short_hex_escape", R"({"id":"\u12)", malformed("EOF while parsing a string at line 1 column 11")},
      {"control_character", "{\"id\":\"a\tb\"}", malformed("control character (\\\\u0000-\\\\u001F) found while parsing a string at line 1 column 9")},
      {"nul_byte", std::string("{\"id\":\"a\0b\"}", 12), malformed("control character (\\\\u0000-\\\\u001F) found while parsing a string at line 1 column 9")},
      {"trailing_comma_object", R"({"id":"1",})", malformed("trailing comma at line 1 column 11")},
      {"trailing_comma_list", R"(["1","core.health",])", malformed("trailing comma at line 1 column 20")},
      {"trailing_characters", R"({"id":"1",)" + h + "} x", malformed("trailing characters at line 1 column 35")},
      {"trailing_no_break_space", R"({"id":"1",)" + h + "}\xC2\xA0", malformed("trailing characters at line 1 column 34")},
      {"fourth_array_element", R"(["1","core.health",null,1])", malformed("trailing characters at line 1 column 25")},
      {"not_object_or_array", R"("text")", malformed("invalid type: string \\\"text\\\", expected struct RpcRequest at line 1 column 6")},
      {"number_request", "42", malformed("invalid type: integer `42`, expected struct RpcRequest at line 1 column 2")},
      {"numeric_id", R"({"id":7,)" + h + "}", malformed("invalid type: integer `7`, expected a string at line 1 column 7")},
      {"float_method", R"({"id":"1","method":-1.5})", malformed("invalid type: floating point `-1.5`, expected a string at line 1 column 23")},
      {"null_id", R"({"id":null})", malformed("invalid type: null, expected a string at line 1 column 10")},
      {"object_id", R"({"id":{}})", malformed("invalid type: map, expected a string at line 1 column 6")},
      {"bool_in_array_form", R"([true])", malformed("invalid type: boolean `true`, expected a string at line 1 column 5")},
      {"missing_id", "{}", malformed("missing field `id` at line 1 column 2")},
      {"missing_method", R"({"id":"1"})", malformed("missing field `method` at line 1 column 10")},
      {"duplicate_id", R"({"id":"1","id":"2"})", malformed("duplicate field `id` at line 1 column 14")},
      {"duplicate_params", R"({"id":"1","params":1,"params":2})", malformed("duplicate field `params` at line 1 column 29")},
      // A key given twice in any object inside params is refused the same way;
      // keys are compared as decoded, and named without user information.
      {"duplicate_in_params", R"({"id":"1",)" + h + R"(,"params":{"a":1,"a":2}})", malformed("duplicate field `a` at line 1 column 52")},
      {"duplicate_nested_in_params", R"({"id":"1",)" + h + R"(,"params":{"a":[{"b":1},{"c":{"d":1,"d":1}}]}})",
       malformed("duplicate field `d` at line 1 column 71")},
      {"duplicate_escaped_in_params", R"({"id":"1",)" + h + R"(,"params":{"c":1,"\u0063":2}})", malformed("duplicate field `c` at line 1 column 57")},
      {"duplicate_in_array_form_params", R"(["1","core.health",{"x":1,"x":1}])", malformed("duplicate field `x` at line 1 column 29")},
      {"duplicate_before_a_later_fault", R"({"id":"1",)" + h + R"(,"params":{"a":1,"a")", malformed("duplicate field `a` at line 1 column 52")},
      {"duplicate_with_user_information", R"({"id":"1",)" + h + R"(,"params":{"https://u:S3#CRET@h":1,"https://u:S3#CRET@h":2}})",
       malformed("duplicate field `https://h` at line 1 column 88")},
      {"same_key_in_different_objects", R"({"id":"1",)" + h + R"(,"params":{"a":{"k":1},"b":{"k":1},"k":{"a":{"a":1}}}})", health("1")},
      {"duplicate_outside_params_kept", R"({"id":"1",)" + h + R"(,"x":{"a":1,"a":2}})", health("1")},
      {"array_one_element", R"(["1"])", malformed("invalid length 1, expected struct RpcRequest with 3 elements at line 1 column 5")},
      {"array_empty", "[]", malformed("invalid length 0, expected struct RpcRequest with 3 elements at line 1 column 2")},
      {"extra_key_must_be_valid", R"({"id":"1",)" + h + R"(,"x":[1,})", malformed("expected value at line 1 column 41")},
      // Dispatch: names are compared whole and exactly.
      {"unknown_method_case", R"({"id":"1","method":"Core.Health"})", violation_line("1", "Unknown method: Core.Health")},
      {"unknown_method_trailing_blank", R"({"id":"1","method":"core.health "})", violation_line("1", "Unknown method: core.health ")},
      {"unknown_method_empty", R"({"id":"1","method":""})", violation_line("1", "Unknown method: ")},
      {"unknown_method_prefix", R"({"id":"1","method":"url."})", violation_line("1", "Unknown method: url.")},
      {"unknown_method_embedded_nul", R"({"id":"1","method":"core.health\u0000"})", violation_line("1", "Unknown method: core.health\\u0000")},
      {"unknown_method_long", R"({"id":"1","method":")" + std::string(300, 'm') + "\"}", violation_line("1", "Unknown method: " + std::string(300, 'm'))},
      // Caller text is repeated without user information.
      {"unknown_method_address", R"({"id":"1","method":"https://user:S3CRETPW@h/"})", violation_line("1", "Unknown method: https://h/")},
      {"unknown_method_host_like", R"({"id":"1","method":"user:S3CRETPW@h"})", violation_line("1", "Unknown method: h")},
      {"string_request_address", R"("https://user:S3CRETPW@h/")", malformed("invalid type: string \\\"https://h/\\\", expected struct RpcRequest at line 1 column 26")},
      // User information that holds "#", "?" or "/" goes whole, up to the last at sign.
      {"unknown_method_hash_in_password", R"({"id":"1","method":"https://user:S3CRET#PW@h/"})", violation_line("1", "Unknown method: https://h/")},
      {"unknown_method_slash_and_question_mark", R"({"id":"1","method":"see https://us?er:S3/CRET@h/x then //a:b@c"})",
       violation_line("1", "Unknown method: see https://c")},
      {"string_request_slash_in_password", R"("https://user:S3/CRET@h/")", malformed("invalid type: string \\\"https://h/\\\", expected struct RpcRequest at line 1 column 25")},
      // Parameters.
      {"params_ignored_by_health", R"({"id":"1",)" + h + R"(,"params":"x"})", health("1")},
      {"missing_profile_id", R"({"id":"1","method":"history.addVisit","params":{"url":"https://a.test/"}})",
       missing_line("1", "profile_id")},
      {"params_not_object", R"({"id":"1","method":"history.addVisit","params":[1]})",
       missing_line("1", "profile_id")},
      {"profile_id_number", R"({"id":"1","method":"history.search","params":{"profile_id":7}})",
       missing_line("1", "profile_id")},
      {"profile_not_open", R"({"id":"1","method":"history.search","params":{"profile_id":"nope","query":""}})",
       error_line("1", "ProfileLocked", "This profile is locked.", "warning", "Unlock the profile to continue.")},
  };
}

// Fixture without state; each LineCase becomes one test.
class RequestLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RequestLine, AnswersExactly) {
  const LineCase& c = GetParam();
  // A fresh process per case, given the single line and its newline.
  CoreRun run = run_core(c.input + "\n");
  EXPECT_EQ(run.status, 0);
  // Stderr holds only the start-up line, so no case, however malformed, writes there.
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");
  // An empty expected line means stdout must stay completely empty.
  if (c.expected.empty()) {
    EXPECT_EQ(run.out, "");
  } else {
    // mask_ids normalizes the correlation ids that differ from run to run.
    EXPECT_EQ(mask_ids(run.out), c.expected + "\n");
  }
}

// Names each instance after its case, so a failure points at one input.
INSTANTIATE_TEST_SUITE_P(Cases, RequestLine, ::testing::ValuesIn(line_cases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RequestLoop, AnswersInOrderAndSurvivesBadLines) {
  // A CRLF line, a bad line, a blank line, and a final line without a newline.
  std::string input = "{\"id\":\"a\",\"method\":\"core.health\"}\r\n"
                      "garbage\n"
                      "\n"
                      "[\"b\",\"core.health\"]";  // last line without "\n"
  CoreRun run = run_core(input);
  auto lines = lines_of(mask_ids(run.out));
  // Three answers: the blank line gets none, and the final line is answered even without a
  // newline.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], health("a"));
  EXPECT_EQ(lines[1], malformed("expected value at line 1 column 1"));
  EXPECT_EQ(lines[2], health("b"));
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");
  EXPECT_EQ(run.status, 0);
}

TEST(RequestLoop, CorrelationIdsAreFreshAndWellFormed) {
  CoreRun run = run_core("x\nx\n");
  auto lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 2u);
  // 17 is the length of correlation_id":", so the next 36 characters are the id itself.
  auto id_of = [](const std::string& l) { return l.substr(l.find("correlation_id") + 17, 36); };
  EXPECT_NE(id_of(lines[0]), id_of(lines[1]));
  // In a hyphenated UUID, index 14 holds the version digit; '4' marks a random, version 4 id.
  EXPECT_EQ(id_of(lines[0])[14], '4');
}

TEST(RequestLoop, StopsAtInvalidUtf8) {
  // The second line carries a byte that is never valid in UTF-8.
  CoreRun run = run_core("[\"1\",\"core.health\"]\n[\"2\",\"\xff\"]\n[\"3\",\"core.health\"]\n");
  // Only the first line is answered; reading stops at the bad byte, so the third line is never
  // seen.
  EXPECT_EQ(mask_ids(run.out), health("1") + "\n");
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n"
                     "[core] stdin closed: stream did not contain valid UTF-8\n");
  // Stopping on bad input still ends with status 0.
  EXPECT_EQ(run.status, 0);
}

TEST(RequestLoop, NestingLimit) {
  auto nested = [](int depth) {
    // Nested empty arrays as params, depth levels deep.
    return "{\"id\":\"n\",\"method\":\"core.health\",\"params\":" + std::string(depth, '[') +
           std::string(depth, ']') + "}\n";
  };
  // The request object is the first level: 126 more arrays are fine.
  EXPECT_EQ(mask_ids(run_core(nested(126)).out), health("n") + "\n");
  // The bracket that would be the 128th level is refused at its own column.
  std::string expected = malformed("recursion limit exceeded at line 1 column " + std::to_string(42 + 127)) + "\n";
  // The prefix up to the first bracket is 42 bytes, so the 127th bracket, which would be level
  // 128, sits at column 169.
  EXPECT_EQ(mask_ids(run_core(nested(127)).out), expected);
  // A million brackets fail at the same column: reading stops at the limit rather than going on.
  EXPECT_EQ(mask_ids(run_core(nested(1'000'000)).out), expected);
}

TEST(RequestLoop, HugeAndHostileLinesAreAnswered) {
  // An 8 MiB string value in an extra key.
  std::string big(8 << 20, 'a');
  std::string digits(20000, '7');
  std::string input = "{\"id\":\"big\",\"method\":\"core.health\",\"pad\":\"" + big + "\"}\n" +
                      "{\"id\":\"num\",\"method\":\"core.health\",\"params\":0." + digits + "}\n" +
                      "{\"id\":\"long\",\"method\":\"core.health\",\"params\":" + digits + "}\n" +
                      std::string(3 << 20, '{') + "\n";
  // Four lines, each large or hostile in its own way.
  CoreRun run = run_core(input);
  auto lines = lines_of(mask_ids(run.out));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], health("big"));
  // A fraction of 20000 digits stays in range and is accepted.
  EXPECT_EQ(lines[1], health("num"));
  // The prefix before the digits is 45 bytes, so the error names the last of the 20000 digits,
  // column 20045.
  EXPECT_EQ(lines[2], malformed("number out of range at line 1 column 20045"));
  // The second brace already fails, where a key string was expected, long before any nesting
  // limit.
  EXPECT_EQ(lines[3], malformed("key must be a string at line 1 column 2"));
  EXPECT_EQ(run.status, 0);
}

// Read last-wins, "hsts":true,"hsts":false would grant an exception that the
// other order refuses: both are refused before any handler runs.
TEST(RequestLoop, RepeatedParameterKeysGrantNothing) {
  CoreSession core;
  // Both requests below need an open profile.
  const std::string profile = create_profile(core, "P", "\"kek_b64\":\"" + kTestKey + "\"");
  ASSERT_FALSE(profile.empty());
  const std::string prefix = R"({"id":"g","method":"certificates.grantException","params":{"profile_id":")" +
                             profile + R"(","host":"a.test",)";
  const std::string check = R"({"id":"c","method":"certificates.checkException","params":{"profile_id":")" +
                            profile + R"(","host":"a.test","error_kind":"unknown"}})";
  // Both orders are tried so that neither last-wins nor first-wins reading could let the grant
  // through.
  for (const std::string flags : {R"("hsts":true,"hsts":false)", R"("hsts":false,"hsts":true)"}) {
    SCOPED_TRACE(flags);
    // rfind finds the closing quote of the second hsts key; its 0-based index plus 1 and the
    // prefix length give its 1-based column.
    const std::size_t repeated_key_end = prefix.size() + flags.rfind('"') + 1;
    EXPECT_EQ(core.call(prefix + flags + "}}"),
              malformed("duplicate field `hsts` at line 1 column " + std::to_string(repeated_key_end)));
    // After either refusal no exception is active, so nothing was granted.
    EXPECT_EQ(core.call(check), R"({"id":"c","result":{"active":false}})");
  }
  // The same grant with its flag given once is served, and found.
  EXPECT_NE(core.call(prefix + R"("hsts":false}})").find(R"("result")"), std::string::npos);
  // Active only now, so the check itself can see a grant.
  EXPECT_EQ(core.call(check), R"({"id":"c","result":{"active":true}})");
}

TEST(RequestLoop, ParamsWithVeryManyKeysAreAnswered) {
  constexpr int kKeys = 200'000;
  std::string distinct;
  // Keys k0 to k199999, all distinct.
  for (int i = 0; i < kKeys; ++i) distinct += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":1";
  std::string same = R"("k":1)";
  // The same key k, 200000 times.
  for (int i = 1; i < kKeys; ++i) same += R"(,"k":1)";
  const std::string head = R"({"id":"1","method":"core.health","params":{)";
  // k7 already occurs among the distinct keys, so the appended one repeats it at the very end.
  const std::string repeated_last = distinct + R"(,"k7":2)";
  CoreRun run = run_core(head + distinct + "}}\n" + head + repeated_last + "}}\n" + head + same + "}}\n");
  auto lines = lines_of(mask_ids(run.out));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], health("1"));
  // The repeated line ends "k7":2, so the closing quote of the repeated key sits two columns
  // before the end.
  EXPECT_EQ(lines[1], malformed("duplicate field `k7` at line 1 column " +
                                std::to_string(head.size() + repeated_last.size() - 2)));
  // "k":1, is 6 bytes, so the second key's closing quote is 9 columns into the params.
  EXPECT_EQ(lines[2], malformed("duplicate field `k` at line 1 column " + std::to_string(head.size() + 9)));
  EXPECT_EQ(run.status, 0);
}

TEST(RequestLoop, ClosedStdoutEndsTheLoop) {
  CoreSession core;
  EXPECT_EQ(core.call("[\"1\",\"core.health\"]"), health("1"));
  // With the test's read end closed, the core's next write to stdout fails.
  core.close_stdout_reader();
  core.send("[\"2\",\"core.health\"]\n");
  CoreRun run = core.finish();
  // The core reports the closed stdout and exits with status 0 instead of failing.
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n[core] stdout closed; exiting\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace tessary::protocol
