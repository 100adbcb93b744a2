// Registrable domains by the Public Suffix List.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary::url {

// The registrable domain of a host: the public suffix and the label in
// front of it, as a copy of that part of the host. Absent for IP addresses,
// bracketed hosts, public suffixes themselves and hosts whose label before
// the suffix is empty ("a..com"). Labels are compared byte for byte (a
// label in capitals matches no rule), and a trailing "." is kept in the
// result. In a host longer than any domain name (kLongestDomainName), no
// tail longer than that counts as a public suffix. Never fails.
std::optional<std::string> registrable_domain(std::string_view host);

}  // namespace tessary::url
