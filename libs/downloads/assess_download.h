// The download check: how risky a file looks from its name, its declared
// type and how it arrived, and what the browser must do about it under the
// profile's download policy.
#pragma once

#include "downloads/download_types.h"
#include "profile_types/policy_set.h"

namespace tessary::downloads {

using profiles::DownloadPolicy;

// Judges a download; never fails and keeps no state. Of the policy only
// `block_dangerous` and `block_insecure_sources` matter; the request's size
// is not judged.
DownloadAssessment assess_download(const DownloadRequest& request, const DownloadPolicy& policy);

// The declared MIME type as the check compares it: the text before the first
// ";", without surrounding Unicode white space, ASCII letters lowered;
// nullopt when that leaves nothing.
std::optional<std::string> normalized_mime_type(std::string_view mime);

}  // namespace tessary::downloads
