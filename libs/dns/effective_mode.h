// Choosing the DNS mode to use from the modes the front end has open: the
// strictest one wins.
#pragma once

#include <span>

#include "profile_types/policy_set.h"

namespace tessary::dns {

using profiles::DnsMode;

// How strict a mode is: system 0, doh_attempt 1, vesk_dns 2, doh_strict 3.
// This is not the order of the kind codes (doh_strict is code 2).
int dns_mode_strictness(DnsMode::Kind kind);

// The strictest of `open_modes`, as an independent copy (the resolver text
// included). Among modes of equal strictness the earliest wins; an empty list
// gives system.
DnsMode effective_dns_mode(std::span<const DnsMode> open_modes);

}  // namespace tessary::dns
