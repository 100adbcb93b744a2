// The one Public Suffix List of the process, shared by the address parser
// and the filter engine's request parser so that both judge hosts by the
// same list.
#pragma once

#include <libpsl.h>

namespace tessary {

// The newest list the system has: the installed list file, or the copy
// built into libpsl when that is newer. Loaded once, never changed.
const psl_ctx_t* public_suffix_list();

}  // namespace tessary
