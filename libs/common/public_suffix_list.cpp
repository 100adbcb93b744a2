/*
 * Loads libpsl's newest list once, falling back to its built-in copy.
 */
#include "common/public_suffix_list.h"

namespace tessary {

const psl_ctx_t* public_suffix_list() {
  static const psl_ctx_t* const ctx = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return ctx;
}

}  // namespace tessary
