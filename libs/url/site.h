// Whether two hosts belong to the same site.
#pragma once

#include <string_view>

namespace tessary::url {

// Whether two host texts name one site, as the filter engine decides for a
// page and its requests: each is read in its ASCII form (UTS #46, letters
// lowered) with one trailing "." dropped, and stands for its registrable
// domain when it is a DNS name that has one, else for itself. A text that
// is no host is no site, not even its own: one that does not convert, or
// whose ASCII form holds a character that ends a host or splits an address
// ("/", "?", "#", "@", "\", ":" outside brackets, "%", white space, controls
// and the like), a bracketed text that is no IPv6 address, or a name that
// ends in a number without being an IPv4 address. An IP address stands for
// itself in its one text ("127.1" is "127.0.0.1", "[0:0::1]" is "[::1]"),
// and an IPv4-mapped address for the IPv4 address it stands for
// ("[::ffff:7f00:1]" is "127.0.0.1"); other IPv6 addresses that embed an
// IPv4 address ("[64:ff9b::7f00:1]") are addresses of their own.
// The empty text is the empty host of pages that have none, one site.
bool same_site(std::string_view host_a, std::string_view host_b);

}  // namespace tessary::url
