// downloads.classify: how risky a download looks and what the browser must
// do about it. Needs no profile and takes no lock.
#include "core/handlers/handlers.h"
#include "core/params.h"
#include "downloads/assess_download.h"
#include "profile_types/policy_set_json.h"
#include "profile_types/presets.h"

namespace tessary::core {
namespace {

// The `policy` parameter, or when it is absent the download policy of the
// standard preset. A policy that cannot be read is refused rather than
// replaced: the standard preset blocks nothing.
Result<profiles::DownloadPolicy> download_policy_param(const json::Value& params) {
  TRY_ASSIGN(const std::optional<profiles::DownloadPolicy> policy,
             checked_param<profiles::DownloadPolicy>(params, "policy",
                                                     profiles::download_policy_from_value));
  if (policy) return *policy;
  return profiles::default_policy_set(profiles::ProfileType::Standard).downloads;
}

// The file and how it arrived, in the order read: `filename`, then
// `source_scheme`, `mime`, `source_had_cert_error` and `size`. Read as absent,
// each of the three in the middle could only lower the verdict (https hides a
// plain http source, no type hides a declared type the name belies, false
// hides a certificate error), so each must be readable when given. The size
// is judged by nothing; anything but a whole number counts as none.
Result<downloads::DownloadRequest> download_request_param(const json::Value& params) {
  TRY_ASSIGN(std::string_view filename, require_str_param(params, "filename"));
  downloads::DownloadRequest request;
  request.filename = filename;
  TRY_ASSIGN(const std::optional<std::string_view> source_scheme,
             checked_str_param(params, "source_scheme"));
  request.source_scheme = source_scheme.value_or("https");
  TRY_ASSIGN(const std::optional<std::string_view> mime, checked_str_param(params, "mime"));
  if (mime) request.mime = std::string(*mime);
  TRY_ASSIGN(const std::optional<bool> cert_error,
             checked_bool_param(params, "source_had_cert_error"));
  request.source_had_cert_error = cert_error.value_or(false);
  request.size = optional_u64_param(params, "size");
  return request;
}

}  // namespace

HandlerResult handle_downloads_classify(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(const downloads::DownloadRequest request, download_request_param(params));
  TRY_ASSIGN(const profiles::DownloadPolicy policy, download_policy_param(params));

  const downloads::DownloadAssessment assessment = downloads::assess_download(request, policy);
  std::vector<std::string> reasons;
  reasons.reserve(assessment.reasons.size());
  for (downloads::DownloadReason reason : assessment.reasons) {
    reasons.emplace_back(downloads::download_reason_name(reason));
  }
  json::Object result;
  insert_json_string(result, "danger", downloads::danger_level_name(assessment.danger));
  insert_json_string(result, "display_type", assessment.display_type);
  result.set("reasons", strings_to_json_array(reasons));
  insert_json_string(result, "required_action",
                     downloads::required_action_name(assessment.required_action));
  return json::Value(std::move(result));
}

}  // namespace tessary::core
