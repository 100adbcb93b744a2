// Review of the product family's own links. The review lists what a link
// asks for; it verifies nothing.

#include "url/vesk_link.h"

#include <algorithm>

#include "url/address.h"
#include "url/url.h"

namespace tessary::url {
namespace {

CoreError link_rejected(std::string_view message) {
  return core_error_new(ErrorCode::VeskLinkRejected, message);
}

// The host as written, else the first segment of the path. An opaque path
// ("pindara:delete-profile?id=1") names its action the same way, so that a
// link without "//" cannot hide what it asks for.
std::string_view action_as_written(const Url& link) {
  if (link.has_host() && !link.host().empty()) return link.host();
  std::string_view path = link.path();
  if (path.starts_with('/')) path.remove_prefix(1);
  return path.substr(0, path.find('/'));
}

// The action as the user should read it, decoded as parameters are, so that
// "%64elete" cannot hide "delete" and "%E2%80%AEeteled" cannot pass for it.
// A "+" stays: the action is a host or a path segment, not form data.
std::string link_action(const Url& link) {
  return decode_for_display(action_as_written(link), PlusSign::Itself);
}

// Whenever the signature is not valid the user is told that the origin is
// unknown: an unsigned link says it has no signature, a signed one that its
// signature was not checked.
std::string_view unverified_origin_warning(bool is_signed) {
  return is_signed ? "This link's signature is not verified; its origin cannot be confirmed."
                   : "This link is not signed; its origin cannot be verified.";
}

}  // namespace

std::vector<FormPair> parse_link_query(std::string_view query) {
  return form_urlencoded_parse(query, FormDecoding::ForDisplay);
}

Result<VeskLinkReview> review_vesk_link(std::string_view link) {
  TRY_ASSIGN(ParsedAddress address, parse_address(link));
  if (address.scheme_class != SchemeClass::Vesk)
    return link_rejected("This is not a Quorlane-family link.");
  // The text as received, without the trimming parse_address does.
  auto parsed = Url::parse(link);
  if (!parsed) return link_rejected("The link could not be parsed.");

  VeskLinkReview review;
  review.scheme = address.scheme;
  review.action = link_action(*parsed);
  if (auto query = parsed->query()) review.parameters = parse_link_query(*query);
  review.is_signed = std::any_of(review.parameters.begin(), review.parameters.end(),
                                 [](const FormPair& p) { return p.name == "signature" || p.name == "sig"; });
  auto exp = std::find_if(review.parameters.begin(), review.parameters.end(),
                          [](const FormPair& p) { return p.name == "exp"; });
  if (exp != review.parameters.end()) review.expiry = exp->value;
  review.warnings.push_back("This " + review.scheme +
                            ":// link asks Tessary to take an action. Review it before confirming.");
  if (!review.signature_valid)
    review.warnings.emplace_back(unverified_origin_warning(review.is_signed));
  review.token = std::string(link);
  return review;
}

}  // namespace tessary::url
