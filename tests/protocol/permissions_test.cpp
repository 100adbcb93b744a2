// Site permissions over the protocol: checks against the defaults of the
// hardened rules, recording decisions, the dashboard, and the parameter and
// lock errors of the three methods.
#include <gtest/gtest.h>

#include <regex>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Every RFC 3339 time written by the core ("2026-01-02T03:04:05.5Z") becomes
// "<time>", after checking its form.
std::string mask_times(const std::string& line) {
  // Fractions match only with at most nine digits and a last digit of 1-9, so ".5Z" and a time
  // with no fraction become "<time>", while ".50Z" or ".Z" stays in the line and makes the
  // comparison fail. The quotes are part of the match, so only times written as whole JSON strings
  // are replaced.
  return std::regex_replace(
      line, std::regex(R"("\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{0,8}[1-9])?Z")"), "\"<time>\"");
}

// Each test gets its own core and a profile created with the test key. Every helper sends requests
// with id "r", so expected lines are built with that id too.
class PermissionMethods : public ::testing::Test {
 protected:
  // The ASSERT ends the test if creation fails, because every request below puts profile_ into its
  // parameters and would otherwise report errors about an empty id.
  void SetUp() override {
    profile_ = create_profile(core_, "P", "\"kek_b64\":\"" + kTestKey + "\"");
    ASSERT_FALSE(profile_.empty());
  }

  // params is spliced in verbatim, so a test can send arrays, null or malformed objects. The whole
  // answer line goes through mask_times, so expected lines can hold "<time>" instead of the clock.
  std::string call(const std::string& method, const std::string& params) {
    return mask_times(
        core_.call(R"({"id":"r","method":")" + method + R"(","params":)" + params + "}"));
  }

  // {"profile_id":"<id>","origin":"<origin>","permission":"<kind>"<extra>}
  std::string scoped(const std::string& origin, const std::string& kind,
                     const std::string& extra = "") {
    // extra is pasted just before the closing brace, so it must start with a comma:
    // R"(,"container_id":"work")" adds a fourth member, and an empty extra leaves exactly three.
    return R"({"profile_id":")" + profile_ + R"(","origin":")" + origin +
           R"(","permission":")" + kind + "\"" + extra + "}";
  }

  std::string check(const std::string& origin, const std::string& kind,
                    const std::string& extra = "") {
    // The origin is passed as written, so normalising paths, ports and schemes is left to the
    // core.
    return call("permissions.check", scoped(origin, kind, extra));
  }

  std::string record(const std::string& origin, const std::string& kind,
                     const std::string& decision, const std::string& extra = "") {
    // decision is raw JSON placed through extra, so a text must carry its own quotes (R"("ask")").
    // This lets the object form ({"block":null}) and invalid values such as 1 be sent unchanged.
    // The caller's extra follows the decision.
    return call("permissions.recordDecision",
                scoped(origin, kind, R"(,"decision":)" + decision + extra));
  }

  CoreSession core_;
  std::string profile_;
};

// Builds the exact line a successful check answers, with members in the order granted,
// needs_prompt, source; check_result(true, false, "explicit") gives
// {"id":"r","result":{"granted":true,"needs_prompt":false,"source":"explicit"}}.
std::string check_result(bool granted, bool needs_prompt, const std::string& source) {
  return std::string(R"({"id":"r","result":{"granted":)") + (granted ? "true" : "false") +
         R"(,"needs_prompt":)" + (needs_prompt ? "true" : "false") + R"(,"source":")" + source +
         "\"}}";
}

// With nothing recorded, each kind answers from the hardened profile's rules. Prompting kinds
// report needs_prompt with source default, and kinds the profile forbids report profile_policy
// without a prompt. Of these rows only clipboard_write is granted, and the origin's path and query
// make no difference.
TEST_F(PermissionMethods, ChecksWithoutDecisionsFollowTheHardenedRules) {
  struct Row {
    const char* kind;
    bool granted, needs_prompt;
    const char* source;
  } rows[] = {
      {"camera", false, true, "default"},          {"geolocation", false, true, "default"},
      {"usb", false, false, "profile_policy"},     {"motion_sensors", false, false, "profile_policy"},
      {"notifications", false, false, "default"},  {"popups", false, false, "default"},
      {"clipboard_write", true, false, "default"}, {"persistent_storage", false, true, "default"},
  };
  // Streaming r.kind names the failing row, since every row uses the same origin.
  for (const Row& r : rows)
    EXPECT_EQ(check("https://site.test/page?q=1", r.kind),
              check_result(r.granted, r.needs_prompt, r.source))
        << r.kind;
}

TEST_F(PermissionMethods, RecordedDecisionsAreCheckedPerOriginAndContainer) {
  // A fresh decision has no expiry and has not been used yet, so both of those members are null.
  EXPECT_EQ(record("https://site.test/a", "camera", R"("allow_session")"),
            R"({"id":"r","result":{"decided_at":"<time>","decision":"allow_session","expires_at":null,"last_used_at":null}})");
  // The origin ignores the path and writes the default port; a null
  // container is "default", a container that is not a text is refused.
  EXPECT_EQ(check("https://site.test:443/other", "camera"), check_result(true, false, "explicit"));
  EXPECT_EQ(check("https://site.test/", "camera", R"(,"container_id":5)"),
            invalid_line("r", "container_id"));
  EXPECT_EQ(check("https://site.test/", "camera", R"(,"container_id":null)"),
            check_result(true, false, "explicit"));
  // The same host over http is another origin, so it falls back to the default prompt.
  EXPECT_EQ(check("http://site.test/", "camera"), check_result(false, true, "default"));
  // Grants are kept per container: "work" does not see what was stored under the default
  // container.
  EXPECT_EQ(check("https://site.test/", "camera", R"(,"container_id":"work")"),
            check_result(false, true, "default"));
  // An empty text is not taken as the default container; it is treated as a container of its own
  // with no grant.
  EXPECT_EQ(check("https://site.test/", "camera", R"(,"container_id":"")"),
            check_result(false, true, "default"));

  // A decision written as an object with one null member; block is explicit.
  EXPECT_EQ(record("https://site.test/", "usb", R"({"block":null})"),
            R"({"id":"r","result":{"decided_at":"<time>","decision":"block","expires_at":null,"last_used_at":null}})");
  // usb is refused by profile policy anyway, but with a stored block the source becomes explicit.
  EXPECT_EQ(check("https://site.test/", "usb"), check_result(false, false, "explicit"));

  // ask removes the grant and answers a record that is not stored.
  EXPECT_EQ(record("https://site.test/", "camera", R"("ask")"),
            R"({"id":"r","result":{"decided_at":"<time>","decision":"ask","expires_at":null,"last_used_at":null}})");
  // After ask, the camera gives exactly the answer it had before any decision.
  EXPECT_EQ(check("https://site.test/", "camera"), check_result(false, true, "default"));
}

// Allowing microphone permanently, geolocation for a session or midi at all conflicts with the
// hardened profile. Each refusal is a PermissionDenied warning whose diagnostics repeat the
// decision and permission asked for.
TEST_F(PermissionMethods, RefusedDecisionsAreReportedAndNotStored) {
  struct Row {
    const char* kind;
    const char* decision;
    const char* message;
  } rows[] = {
      {"microphone", "allow",
       "This profile allows the camera and microphone for one session at a time, not permanently."},
      {"geolocation", "allow_session",
       "This profile shares your location one request at a time, not for a whole session."},
      {"midi", "allow_once",
       "This profile blocks device and sensor access outright, so it cannot be allowed for a site."},
  };
  for (const Row& r : rows) {
    // The message differs per kind, while the suggested action is the same for all three rows.
    EXPECT_EQ(record("https://site.test/", r.kind, std::string("\"") + r.decision + "\""),
              error_line("r", "PermissionDenied", r.message, "warning",
                         "Grant the permission from the site's permission panel if you want to "
                         "allow it.",
                         std::string(R"({"decision":")") + r.decision + R"(","permission":")" +
                             r.kind + "\"}"))
        << r.kind;
  }
  // An empty dashboard shows that none of the three refused decisions was written.
  EXPECT_EQ(call("permissions.dashboard", R"({"profile_id":")" + profile_ + "\"}"),
            R"({"id":"r","result":{"rows":[]}})");
}

// A container id that is not a text is refused before anything is looked
// up or stored: read as "default", a decision would be filed in another
// container, and a check would answer with that container's grants.
TEST_F(PermissionMethods, UnreadableContainersAreRefusedAndNothingIsStored) {
  // A grant in the default container is stored first, so a bad container read as default would
  // make the checks below answer explicit instead of an error.
  ASSERT_EQ(record("https://site.test/", "camera", R"("allow_session")"),
            R"({"id":"r","result":{"decided_at":"<time>","decision":"allow_session","expires_at":null,"last_used_at":null}})");
  // This holds only the profile_id member, without braces, so the loop can build requests that
  // lack origin and permission.
  const std::string pid = R"("profile_id":")" + profile_ + "\"";
  // Array, number, boolean, empty object and a one-member object with a null value must all be
  // refused as container ids; the last is the form that decisions accept.
  for (const char* container : {R"(["work"])", "5", "true", "{}", R"({"work":null})"}) {
    SCOPED_TRACE(container);
    // Starts with a comma so it can follow any member inside an object.
    const std::string extra = std::string(R"(,"container_id":)") + container;
    EXPECT_EQ(check("https://site.test/", "camera", extra), invalid_line("r", "container_id"));
    // A refused record must not store geolocation for other.test; the dashboard at the end
    // confirms this.
    EXPECT_EQ(record("https://other.test/", "geolocation", R"("allow_once")", extra),
              invalid_line("r", "container_id"));
    // Read after the profile id and before the origin and the lock state.
    EXPECT_EQ(call("permissions.recordDecision", "{" + pid + extra + "}"),
              invalid_line("r", "container_id"));
    // With a profile id that is not open, the answer is still the container error and not the lock
    // state.
    EXPECT_EQ(call("permissions.check", R"({"profile_id":"nobody")" + extra + "}"),
              invalid_line("r", "container_id"));
    // substr(1) drops the leading comma, leaving only container_id. The missing profile_id is
    // reported instead, so the profile id is read before the container.
    EXPECT_EQ(call("permissions.check", "{" + extra.substr(1) + "}"), missing_line("r", "profile_id"));
  }
  // Only the grant from the start remains, with its origin written with the default port and its
  // container as "default".
  EXPECT_EQ(call("permissions.dashboard", "{" + pid + "}"),
            R"({"id":"r","result":{"rows":[)"
            R"({"container":"default","decided_at":"<time>","decision":"allow_session","expired":false,"expires_at":null,"last_used_at":null,"origin":"https://site.test:443","permission":"camera","source":"explicit"}]}})");
}

// The return values of these records are not checked; only their effect on the dashboard is.
TEST_F(PermissionMethods, DashboardListsTheLatestDecisionFirst) {
  record("https://first.test/", "geolocation", R"("allow_once")");
  record("http://second.test:8080/x", "camera", R"("block_permanent")", R"(,"container_id":"work")");
  record("https://third.test/", "popups", R"("ask")");
  // second.test comes before first.test because it was recorded later, and third.test is missing
  // because ask is not stored.
  EXPECT_EQ(call("permissions.dashboard", R"({"profile_id":")" + profile_ + "\"}"),
            R"({"id":"r","result":{"rows":[)"
            R"({"container":"work","decided_at":"<time>","decision":"block_permanent","expired":false,"expires_at":null,"last_used_at":null,"origin":"http://second.test:8080","permission":"camera","source":"explicit"},)"
            R"({"container":"default","decided_at":"<time>","decision":"allow_once","expired":false,"expires_at":null,"last_used_at":null,"origin":"https://first.test:443","permission":"geolocation","source":"explicit"}]}})");
  // Another profile id sees nothing of these rows, and is locked.
  EXPECT_EQ(call("permissions.dashboard", R"({"profile_id":"other"})"), locked_line("r"));
}

// Each row breaks one rule, and the expected error shows which check runs first. A bad permission
// name with no origin reports the missing origin. A data: origin with the same bad name reports
// InvalidUrl, so the origin is checked before the permission value. A bad name with decision 1
// reports the name, so the permission is checked before the decision.
TEST_F(PermissionMethods, ParameterErrorsComeFirstInReadingOrder) {
  const std::string pid = R"("profile_id":")" + profile_ + "\"";
  // params and line are std::string because the rows splice in the runtime profile id and call the
  // error_lines helpers.
  struct Row {
    const char* method;
    std::string params;
    std::string line;
  } rows[] = {
      {"permissions.check", "[1,2]", missing_line("r", "profile_id")},
      {"permissions.check", R"({"origin":"https://a.test/","permission":"camera"})",
       missing_line("r", "profile_id")},
      {"permissions.check", "{" + pid + R"(,"permission":"Camera"})",
       missing_line("r", "origin")},
      {"permissions.check", "{" + pid + R"(,"origin":"https://a.test/"})",
       missing_line("r", "permission")},
      {"permissions.check", "{" + pid + R"(,"origin":"https://a.test/","permission":"Camera"})",
       violation_line("r", "Unknown permission `Camera`.")},
      {"permissions.check", "{" + pid + R"(,"origin":"data:text/plain,x","permission":"Camera"})",
       error_line("r", "InvalidUrl", "Permissions can only belong to a website address.", "warning",
                  "Check the address and try again.", R"({"scheme":"data"})")},
      {"permissions.recordDecision", "{" + pid + R"(,"origin":"https://a.test/","permission":"camera"})",
       violation_line("r", "Missing or invalid `decision`.")},
      {"permissions.recordDecision", "{" + pid + R"(,"origin":"https://a.test/","permission":"Camera","decision":1})",
       violation_line("r", "Unknown permission `Camera`.")},
      // The unknown name is repeated without user information.
      {"permissions.check", "{" + pid + R"(,"origin":"https://a.test/","permission":"https://u:S3CRETPW@x/"})",
       violation_line("r", "Unknown permission `https://x/`.")},
      {"permissions.check", "{" + pid + R"(,"origin":"https://a.test/","permission":"camera@home"})",
       violation_line("r", "Unknown permission `home`.")},
      {"permissions.check", "{" + pid + R"(,"origin":"https://a.test/","permission":"https://u:S3#CR/ET?@x/"})",
       violation_line("r", "Unknown permission `https://x/`.")},
      {"permissions.dashboard", "null", missing_line("r", "profile_id")},
  };
  // The params text is streamed so a failure shows which row it came from.
  for (const Row& r : rows) EXPECT_EQ(call(r.method, r.params), r.line) << r.params;

  // None of these is a decision: null, a number, wrong case, a leading space, an object with two
  // members or a non-null value, a wrong-case key, an empty object and an array.
  for (const char* decision : {"null", "1", R"("Allow")", R"(" allow")", R"({"block":null,"ask":null})",
                               R"({"block":1})", R"({"Block":null})", "{}", R"(["block"])"}) {
    // Every one gets the same violation text, which names the member but not the value.
    EXPECT_EQ(record("https://a.test/", "camera", decision), violation_line("r", "Missing or invalid `decision`."))
        << decision;
  }
}

// Locking shuts all three methods, but their parameters are still checked first.
TEST_F(PermissionMethods, LockedProfilesAnswerProfileLockedAfterTheirParameters) {
  // A decision is stored before locking, so the dashboard after unlocking can show whether it
  // survived.
  record("https://a.test/", "camera", R"("allow_once")");
  EXPECT_EQ(call("profile.lock", R"({"profile_id":")" + profile_ + "\"}"),
            R"({"id":"r","result":{"locked":true}})");
  // check, recordDecision and dashboard each answer ProfileLocked when given well-formed
  // parameters.
  EXPECT_EQ(check("https://a.test/", "camera"), locked_line("r"));
  EXPECT_EQ(record("https://a.test/", "camera", R"("block")"), locked_line("r"));
  EXPECT_EQ(call("permissions.dashboard", R"({"profile_id":")" + profile_ + "\"}"), locked_line("r"));
  // A bad origin or decision is reported before the lock state.
  EXPECT_EQ(check("about:blank", "camera"),
            error_line("r", "InvalidUrl", "Permissions can only belong to a website address.", "warning",
                       "Check the address and try again.", R"({"scheme":"about"})"));
  // never is not a known decision, and that violation is returned even though the profile is
  // locked.
  EXPECT_EQ(record("https://a.test/", "camera", R"("never")"),
            violation_line("r", "Missing or invalid `decision`."));
  // Unlocking again starts with an empty store.
  ASSERT_EQ(call("profile.unlock", R"({"profile_id":")" + profile_ + R"(","kek_b64":")" + kTestKey + "\"}"),
            R"({"id":"r","result":{"unlocked":true}})");
  // The allow_once decision recorded before the lock does not appear.
  EXPECT_EQ(call("permissions.dashboard", R"({"profile_id":")" + profile_ + "\"}"),
            R"({"id":"r","result":{"rows":[]}})");
}

}  // namespace
}  // namespace tessary::protocol
