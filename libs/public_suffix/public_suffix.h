// Public suffixes and registrable domains by the process's Public Suffix
// List: the one decision that the address methods and the filter engine
// both ask. It answers from the hashed table of the list (few hash probes)
// wherever the table gives libpsl's answer, and from libpsl over the same
// list everywhere else, so that the two ways of asking never disagree.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessary {

// Where the public suffix of `name` starts: the longest tail of whole labels
// that the list names a public suffix, else the last label (an unlisted
// top-level name is a public suffix). Labels are compared byte for byte (a
// label in capitals matches no rule), and a name in Unicode is looked up in
// its ASCII form. No rule names a tail whose first label is empty or that
// holds a NUL; an empty last label (a name ending in ".") gives the empty
// suffix, `name.size()`. Tails longer than any domain name
// (kLongestDomainName) are never taken for a public suffix, even where a
// wildcard rule would let a huge label through, so a lookup reads a few
// hundred bytes however long the name; a last label that long stands as the
// suffix by the implicit rule. Names of at most kLongestDomainName bytes are
// therefore looked up exactly as the list says.
std::size_t public_suffix_start(std::string_view name);

// Where the registrable domain of `name` starts: its public suffix with the
// label before it. Nothing when the name is a public suffix itself or the
// label before its suffix is empty.
std::optional<std::size_t> registrable_domain_start(std::string_view name);

}  // namespace tessary
