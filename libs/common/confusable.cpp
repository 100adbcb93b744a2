/*
 * Computes Unicode confusable skeletons with one lazily opened ICU spoof checker shared by the
 * whole process; each call sizes a buffer, asks ICU, and retries once with the length ICU reports
 * when the buffer was too short.
 */
#include "common/confusable.h"

#include <unicode/uspoof.h>

#include <climits>

namespace tessary {
namespace {

// One checker for the whole process; computing skeletons only reads it.
const USpoofChecker* spoof_checker() {
  // Opened once, on first use; if the open fails this holds nullptr, and every call then returns
  // nullopt.
  static const USpoofChecker* const checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* c = uspoof_open(&status);
    return U_SUCCESS(status) ? c : nullptr;
  }();
  return checker;
}

}  // namespace

std::optional<std::string> confusable_skeleton(std::string_view text) {
  const USpoofChecker* checker = spoof_checker();
  // The cap keeps `text.size() * 2 + 16` and both int32_t casts in range.
  if (checker == nullptr || text.size() > static_cast<std::size_t>(INT32_MAX / 8)) return std::nullopt;
  std::string skeleton(text.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeletonUTF8(checker, 0, text.data(), static_cast<int32_t>(text.size()), skeleton.data(),
                               static_cast<int32_t>(skeleton.size()), &status);
    // On overflow ICU reports the length it needs; one more byte is allocated and the loop runs a
    // second and last time.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      skeleton.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    skeleton.resize(static_cast<std::size_t>(length));
    return skeleton;
  }
  return std::nullopt;
}

}  // namespace tessary
