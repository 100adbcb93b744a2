// The one Public Suffix List of the process, shared by the address parser
// and the filter engine's request parser so that both judge hosts by the
// same list.
#pragma once

#include <libpsl.h>

namespace tessary {

// The list in libpsl's form, loaded once and never changed. It is the
// system's list file in its text form whenever that file is at least as new
// as the copy built into libpsl; then the public-suffix table
// (common/public_suffix_table.h) reads the very same file, and both give one
// answer. Otherwise it is the newest list libpsl itself finds (its built-in
// copy or a compiled list file), and libpsl is the only lookup.
const psl_ctx_t* public_suffix_list();

// The text file public_suffix_list() was loaded from, or nullptr when the
// list came from elsewhere.
const char* public_suffix_list_file();

}  // namespace tessary
