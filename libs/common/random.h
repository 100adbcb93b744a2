// Random bytes and random identifiers from the operating system's source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

// Fills `out` from the operating system's random source; ends the process
// with `what` and the system's error text when the source fails.
void fill_random(void* out, std::size_t size, std::string_view what);

// A random version-4 UUID in lower-case hyphenated form: the ids of
// profiles, visits, bookmarks and key envelopes, and of errors.
std::string new_random_uuid();

}  // namespace tessary
