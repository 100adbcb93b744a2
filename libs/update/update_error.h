// The two errors of update verification. Every refusal of an update offer is
// the same error, whatever went wrong, so that the reason is never revealed.
#pragma once

#include "common/error.h"

namespace tessary::update {

// UpdateSignatureInvalid, "This update could not be verified and was not
// installed.", with no diagnostics.
CoreError update_verification_error();

// Internal, "The installed version could not be read; no update was
// applied.".
CoreError installed_version_error();

}  // namespace tessary::update
