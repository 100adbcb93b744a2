/*
 * Builds the two fixed update errors: UpdateSignatureInvalid for a refused update, and Internal
 * for when the installed version cannot be read.
 */
#include "update/update_error.h"

namespace tessary::update {

CoreError update_verification_error() {
  return core_error_new(ErrorCode::UpdateSignatureInvalid,
                        "This update could not be verified and was not installed.");
}

CoreError installed_version_error() {
  return core_error_new(ErrorCode::Internal,
                        "The installed version could not be read; no update was applied.");
}

}  // namespace tessary::update
