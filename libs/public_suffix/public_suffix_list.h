// The one Public Suffix List of the process in libpsl's form. Only the
// lookups themselves (public_suffix.h) and the tests and benchmarks that
// hold them against libpsl read it here; everything else asks
// public_suffix.h, so that the address parser and the filter engine's
// request parser judge hosts by the same list and the same decision.
#pragma once

#include <libpsl.h>

#include <cstddef>
#include <string_view>

namespace tessary {

// The list in libpsl's form, loaded once and never changed. It is the
// system's list file in its text form whenever that file is at least as new
// as the copy built into libpsl; then the public-suffix table
// (public_suffix_table.h) reads the very same file, and both give one
// answer. Otherwise it is the newest list libpsl itself finds (its built-in
// copy or a compiled list file), and libpsl is the only lookup.
const psl_ctx_t* public_suffix_list();

// The text file public_suffix_list() was loaded from, or nullptr when the
// list came from elsewhere.
const char* public_suffix_list_file();

// Where the public suffix of `name` starts by libpsl alone: the longest tail
// of whole labels that libpsl calls a public suffix, tried from the longest;
// else the last label (the implicit rule; an empty last label gives an empty
// suffix). A tail whose first label is empty, or that holds a NUL (libpsl
// would read the NUL as the end of the name), matches no rule; a name with
// bytes outside ASCII is looked up by libpsl in its ASCII form. With no list
// at all only the implicit rule applies.
std::size_t library_public_suffix_start(std::string_view name);

}  // namespace tessary
