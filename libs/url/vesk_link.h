// Review of links in the product family's own schemes (pindara, quorlane,
// sorvane, lumbrel) before the front end acts on them. No signature is
// verified: a link only counts as signed when its query has a "signature" or
// "sig" parameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "url/encoding.h"

namespace tessary::url {

struct VeskLinkReview {
  std::string scheme;  // lower case
  // The host as written, else the first segment of the path (opaque or
  // not), else ""; decoded for display (decode_for_display).
  std::string action;
  std::vector<FormPair> parameters;
  // Whether the query has a "signature" or "sig" parameter.
  bool is_signed = false;
  // No signature is ever checked, so none is valid.
  bool signature_valid = false;
  // The decoded value of the first "exp" parameter.
  std::optional<std::string> expiry;
  std::vector<std::string> warnings;
  // The link text exactly as received.
  std::string token;
};

// The query read as application/x-www-form-urlencoded pairs, in order, each
// name and value decoded for display (decode_for_display).
std::vector<FormPair> parse_link_query(std::string_view query);

// InvalidUrl for text that is no address; VeskLinkRejected "This is not a
// Quorlane-family link." for another scheme and "The link could not be
// parsed." when the untrimmed text does not parse.
Result<VeskLinkReview> review_vesk_link(std::string_view link);

}  // namespace tessary::url
