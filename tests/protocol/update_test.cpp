// The update methods seen from the outside: update.check with manifests
// signed by the test-only development key (libs/update/tests/data), and
// update.buildRequest; whole request line in, whole response line out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_process.h"
#include "error_lines.h"

namespace tessary::protocol {
namespace {

// Canonical manifests and their detached signatures, made once with the
// test-only signing key whose public half is the built-in verification key.
const std::string kLinuxSha = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// Used only as the windows artifact's sha256 value inside kWindowsArtifact.
const std::string kWindowsSha = "60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";
// This text appears both inside kOffer and in the expected answers, so its key order and spacing
// must match the core's output byte for byte, and changing it invalidates kOfferSignature.
const std::string kLinuxArtifact =
    R"({"platform":"linux","sha256":")" + kLinuxSha +
    R"(","size":73400320,"url":"https://updates.tessary.example/1.2.0/tessary-linux.tar.xz"})";
const std::string kWindowsArtifact =
    R"({"platform":"windows","sha256":")" + kWindowsSha +
    R"(","size":81788928,"url":"https://updates.tessary.example/1.2.0/tessary-windows.zip"})";

// 1.2.0 on the beta channel, an emergency release with notes.
const std::string kOffer =
    R"({"artifacts":[)" + kLinuxArtifact + "," + kWindowsArtifact +
    R"(],"channel":"beta","emergency":true,"format_version":1,"notes":"Security fixes.",)"
    R"("product":"tessary","released_at":1700000000,"version":"1.2.0"})";
// Valid only for the exact bytes of kOffer; it is also the signature sent with the altered and
// reindented manifests below.
const std::string kOfferSignature =
    "Y7M3h2uwt90txI7Vi/Mz0BNkLNwM03wIFdu3vLV+u/5lC3h1hGIpLybdLrcxDWXgWnrIrYuSoKJcwtYnV7y2Cg==";

// 1.3.0 on the stable channel, released at -1, without notes.
const std::string kNegativeTimeOffer =
    R"({"artifacts":[{"platform":"linux","sha256":")" + kLinuxSha +
    R"(","size":73400320,"url":"https://updates.tessary.example/1.3.0/tessary-linux.tar.xz"}],)"
    R"("channel":"stable","emergency":false,"format_version":1,"product":"tessary",)"
    R"("released_at":-1,"version":"1.3.0"})";
// Valid for kNegativeTimeOffer, and reused as a genuine signature over other bytes in the
// signature_over_other_bytes case.
const std::string kNegativeTimeSignature =
    "gEwe+GtGPppBgNnzjSU3nXA1/IHT77FZjPm2Dsua3daF5LjNB2mkT/JkYXDuk2a7OVrp375Rhh3o3rpgzKOrAg==";

// kOffer with every "," followed by a line break and two blanks, correctly
// signed: not canonical.
std::string reindented(const std::string& text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    // For example {"a":1,"b":2} becomes {"a":1, then a line break and two blanks before "b":2};
    // commas inside strings are broken too, but these manifests have none.
    if (c == ',') out += "\n  ";
  }
  return out;
}
// Made over reindented(kOffer), so the refusal in reindented_and_signed can only come from the
// text not being canonical.
const std::string kReindentedSignature =
    "4rYgqq9Q0kV4Tc1KZCj7ZOgC4FA5fi+D4r9uzVv9OOU55LMvH/C15Fag9MrjsKK61UP3dq8L3ZqcIhewTRBcAg==";

// A JSON string literal of `text` (quotation marks, reverse solidi and line
// feeds escaped: all these manifests need).
std::string quoted(const std::string& text) {
  // Other control characters pass through unescaped; the only one these manifests contain is the
  // line feed added by reindented.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// `extra` is spliced in raw before the closing brace, so it must begin with a comma, as in
// R"(,"platform":"windows")".
std::string check_params(const std::string& manifest, const std::string& signature,
                         const std::string& current_version, const std::string& extra = "") {
  return R"({"manifest_json":)" + quoted(manifest) + R"(,"signature_b64":)" + quoted(signature) +
         R"(,"current_version":)" + quoted(current_version) + extra + "}";
}

// The complete error line expected for request id "u"; any difference in message, severity or
// advice fails the case.
const std::string kNotVerified = error_line(
    "u", "UpdateSignatureInvalid", "This update could not be verified and was not installed.",
    "critical",
    "Do not install this update. Re-download from the official channel and report the failure.");
const std::string kInstalledUnreadable =
    error_line("u", "Internal", "The installed version could not be read; no update was applied.",
               "critical", "Report this with the correlation id shown.");
// Wraps a result body in the answer line for request id "u".
std::string result(const std::string& body) { return R"({"id":"u","result":)" + body + "}"; }

// The install answer for kOffer; only the artifact changes with the requested platform, and it is
// the text "null" when the platform is not listed.
std::string install(const std::string& artifact) {
  return result(R"({"action":"install","artifact":)" + artifact +
                R"(,"channel":"beta","emergency":true,"notes":"Security fixes.",)"
                R"("offered_version":"1.2.0","verified":true,"version":"1.2.0"})");
}

// One request and its whole expected answer line; `name` labels failures through SCOPED_TRACE.
struct MethodCase {
  const char* name;
  std::string method;
  std::string params;  // JSON text
  std::string expected;
};

// A function rather than a constant because the altered manifest is derived from kOffer at run
// time.
std::vector<MethodCase> cases() {
  std::string tampered = kOffer;
  // The first "73400320" is the linux size; index + 7 is its last digit, so the size becomes
  // 73400321 and the signature no longer matches.
  tampered[tampered.find("73400320") + 7] = '1';
  // Ordering rules these cases pin down: a platform that is not text or null is refused before the
  // signature is checked, a bad signature is reported before an unreadable version, "Linux"
  // matches no artifact, and an offer of 1.2.0 against 1.3.0-rc.1 is rejected as a rollback.
  return {
      // update.check: the decision for a verified offer.
      {"install_default_platform", "update.check", check_params(kOffer, kOfferSignature, "1.1.0"),
       install(kLinuxArtifact)},
      {"install_windows", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":"windows")"),
       install(kWindowsArtifact)},
      {"install_unlisted_platform", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":"Linux")"), install("null")},
      {"install_empty_platform", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":"")"), install("null")},
      // A platform that is not a text is refused, never answered as linux's.
      {"install_platform_not_text", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":7)"), invalid_line("u", "platform")},
      {"install_platform_in_an_array", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":["windows"])"),
       invalid_line("u", "platform")},
      {"install_platform_object", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":{"windows":null})"),
       invalid_line("u", "platform")},
      {"install_platform_null", "update.check",
       check_params(kOffer, kOfferSignature, "1.1.0", R"(,"platform":null)"), install(kLinuxArtifact)},
      {"platform_read_before_verifying", "update.check",
       check_params(tampered, kOfferSignature, "1.1.0", R"(,"platform":false)"),
       invalid_line("u", "platform")},
      {"already_current", "update.check", check_params(kOffer, kOfferSignature, "1.2.0"),
       result(R"({"action":"already_current","artifact":)" + kLinuxArtifact +
              R"(,"channel":"beta","notes":"Security fixes.","verified":true,"version":"1.2.0"})")},
      {"rollback_older_offer", "update.check", check_params(kOffer, kOfferSignature, "1.3.0-rc.1"),
       result(R"({"action":"rejected_rollback","artifact":)" + kLinuxArtifact +
              R"(,"channel":"beta","installed_version":"1.3.0-rc.1","notes":"Security fixes.",)"
              R"("offered_version":"1.2.0","verified":true,"version":"1.2.0"})")},
      {"rollback_negative_release_time", "update.check",
       check_params(kNegativeTimeOffer, kNegativeTimeSignature, "1.2.0"),
       result(R"({"action":"rejected_rollback","artifact":{"platform":"linux","sha256":")" +
              kLinuxSha +
              R"(","size":73400320,"url":"https://updates.tessary.example/1.3.0/tessary-linux.tar.xz"},)"
              R"("channel":"stable","installed_version":"1.2.0","notes":null,)"
              R"("offered_version":"1.3.0","verified":true,"version":"1.3.0"})")},
      // update.check: refusals.
      {"tampered_one_byte", "update.check", check_params(tampered, kOfferSignature, "1.1.0"),
       kNotVerified},
      {"reindented_and_signed", "update.check",
       check_params(reindented(kOffer), kReindentedSignature, "1.1.0"), kNotVerified},
      {"signature_over_other_bytes", "update.check",
       check_params(kOffer, kNegativeTimeSignature, "1.1.0"), kNotVerified},
      {"signature_without_padding", "update.check",
       check_params(kOffer, kOfferSignature.substr(0, 86), "1.1.0"), kNotVerified},
      {"bad_signature_before_bad_version", "update.check",
       check_params(tampered, kOfferSignature, "1.2"), kNotVerified},
      {"installed_version_unreadable", "update.check", check_params(kOffer, kOfferSignature, "v1.1.0"),
       kInstalledUnreadable},
      {"check_no_params", "update.check", "{}", missing_line("u", "manifest_json")},
      {"check_params_not_object", "update.check", "[1]", missing_line("u", "manifest_json")},
      {"check_without_current_version", "update.check",
       R"({"manifest_json":"{}","signature_b64":""})", missing_line("u", "current_version")},
      {"check_signature_not_text", "update.check",
       R"({"manifest_json":"{}","signature_b64":null,"current_version":"1.0.0"})",
       missing_line("u", "signature_b64")},

      // update.buildRequest
      {"request_defaults", "update.buildRequest", R"({"current_version":"1.1.0"})",
       result(R"({"channel":"stable","platform":"linux","product":"tessary","version":"1.1.0"})")},
      {"request_unchecked_version", "update.buildRequest",
       R"({"current_version":"not a version","platform":"windows"})",
       result(R"({"channel":"stable","platform":"windows","product":"tessary","version":"not a version"})")},
      {"request_platform_null", "update.buildRequest", R"({"current_version":"","platform":null})",
       result(R"({"channel":"stable","platform":"linux","product":"tessary","version":""})")},
      {"request_without_version", "update.buildRequest", R"({"platform":"linux"})",
       missing_line("u", "current_version")},
      {"request_platform_not_text", "update.buildRequest", R"({"current_version":"1.1.0","platform":7})",
       invalid_line("u", "platform")},
      {"request_platform_in_an_array", "update.buildRequest",
       R"({"current_version":"1.1.0","platform":["windows"]})", invalid_line("u", "platform")},
      {"request_platform_read_first", "update.buildRequest", R"({"platform":true})",
       invalid_line("u", "platform")},
  };
}

TEST(UpdateMethods, AnswerLines) {
  // One core process answers every case in turn, so a case that left state behind could change the
  // answers to later ones.
  CoreSession core;
  for (const MethodCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each request is one whole line and the reply is compared whole, so key order and spacing in
    // the answers are checked as well.
    EXPECT_EQ(core.call(R"({"id":"u","method":")" + c.method + R"(","params":)" + c.params + "}"),
              c.expected);
  }
}

}  // namespace
}  // namespace tessary::protocol
