// IDNA to-ASCII processing (UTS #46, non-transitional) of host names, as the
// filter engine needs it for rule hosts and request hosts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary::filter_engine {

// The ASCII form of `host` (mapped, lower-cased, Punycode labels); nothing
// when the conversion fails. Length limits, empty labels and hyphen
// positions are not checked, and ASCII punctuation is allowed, so that any
// host a filter list or a request may name converts unless it holds
// disallowed or invalid characters.
std::optional<std::string> idna_to_ascii(std::string_view host);

}  // namespace tessary::filter_engine
