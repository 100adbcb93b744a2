// The update methods: update.check and update.buildRequest. Neither takes a
// lock, touches profile state or fetches anything; the front end brings the
// offer and sends the request.

#include "core/handlers/handlers.h"
#include "core/params.h"
#include "update/builtin_key.h"
#include "update/decision.h"
#include "update/update_request.h"
#include "update/verify_manifest.h"

namespace tessary::core {
namespace {

// The platform used by both methods when the caller gives none or null.
constexpr std::string_view kDefaultPlatform = "linux";

// `platform`, "linux" when absent or null. One that is not a text is refused:
// read as "linux" it would pick another platform's artifact, or ask the
// update service for another platform's updates in place of the caller's.
Result<std::string_view> platform_param(const json::Value& params) {
  // Absent or null gives nullopt and so the default. A number or bool returns "Invalid parameter
  // `platform`." through TRY_ASSIGN.
  TRY_ASSIGN(const std::optional<std::string_view> platform, checked_str_param(params, "platform"));
  // The view points into `params` or at the constant, so it stays valid only while `params` lives.
  return platform.value_or(kDefaultPlatform);
}

json::Value update_channel_name(update::UpdateChannel channel) {
  return json::Value(update::update_channel_text(channel));
}

json::Value artifact_to_json(const update::Artifact& artifact) {
  json::Object object;
  insert_json_string(object, "platform", artifact.platform);
  insert_json_string(object, "url", artifact.url);
  insert_json_string(object, "sha256", artifact.sha256);
  insert_json_u64(object, "size", artifact.size);
  return json::Value(std::move(object));
}

// A visitor over the decision's variant. Each alternative writes "action" and its own fields into
// the same result object, after the fields the check has set already. Every alternative needs an
// overload here, or std::visit does not compile.
struct DecisionFields {
  json::Object& result;

  void operator()(const update::UpdateDecision::Install& install) const {
    insert_json_string(result, "action", "install");
    insert_json_string(result, "offered_version", install.version);
    result.set("emergency", json::Value(install.emergency));
  }
  void operator()(const update::UpdateDecision::AlreadyCurrent&) const {
    insert_json_string(result, "action", "already_current");
  }
  // Both versions are reported with the rollback, which is a successful decision and not an error.
  void operator()(const update::UpdateDecision::RejectedRollback& rollback) const {
    insert_json_string(result, "action", "rejected_rollback");
    insert_json_string(result, "offered_version", rollback.offered_version);
    insert_json_string(result, "installed_version", rollback.installed_version);
  }
};

}  // namespace

// The required texts are read first, then the key is decoded, the signature verified and the
// decision made. Any step that fails returns its error through TRY_ASSIGN before any result is
// built.
HandlerResult handle_update_check(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(std::string_view manifest_json, require_str_param(params, "manifest_json"));
  TRY_ASSIGN(std::string_view signature_b64, require_str_param(params, "signature_b64"));
  TRY_ASSIGN(std::string_view current_version, require_str_param(params, "current_version"));
  TRY_ASSIGN(const std::string_view platform, platform_param(params));

  // The verifying key is decoded from the built-in constant on each call.
  TRY_ASSIGN(update::UpdateVerifyingKey key,
             update::UpdateVerifyingKey::from_base64(update::kUpdateVerificationKeyBase64));
  // The manifest's fields are used only after this verification has succeeded.
  TRY_ASSIGN(update::UpdateManifest manifest,
             update::verify_update_manifest(
                 update::SignedManifest{std::string(manifest_json), std::string(signature_b64)},
                 key));
  // A failure here is returned as the error; a refused downgrade comes back as RejectedRollback
  // instead.
  TRY_ASSIGN(update::UpdateDecision decision,
             update::decide_update(update::InstalledBuild{std::string(current_version), 0},
                                   manifest));
  // A null pointer when the manifest lists no artifact for this platform: "artifact" becomes null
  // and the check still succeeds.
  const update::Artifact* artifact = manifest.artifact_for_platform(platform);

  json::Object result;
  // Always true: every failed verification has returned above.
  result.set("verified", json::Value(true));
  insert_json_string(result, "version", manifest.version);
  result.set("channel", update_channel_name(manifest.channel));
  result.set("notes", manifest.notes ? json::Value(*manifest.notes) : json::Value());
  result.set("artifact", artifact ? artifact_to_json(*artifact) : json::Value());
  std::visit(DecisionFields{result}, decision.value);
  return json::Value(std::move(result));
}

// Builds the request fields only. The channel is Stable whatever the parameters say, and the
// platform is read first, so a bad platform is reported even when current_version is missing.
HandlerResult handle_update_build_request(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(const std::string_view platform, platform_param(params));
  TRY_ASSIGN(std::string_view current_version, require_str_param(params, "current_version"));

  update::UpdateRequest request(update::UpdateChannel::Stable, platform, current_version);
  json::Object result;
  insert_json_string(result, "product", request.product);
  result.set("channel", update_channel_name(request.channel));
  insert_json_string(result, "platform", request.platform);
  insert_json_string(result, "version", request.version);
  return json::Value(std::move(result));
}

}  // namespace tessary::core
