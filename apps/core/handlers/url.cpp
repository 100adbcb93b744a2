// The URL and link methods: url.inspect, url.strip, url.isThirdParty and
// vesk.review. None takes a lock or touches profile state.

#include "core/handlers/handlers.h"
#include "core/params.h"
#include "url/address.h"
#include "url/inspect.h"
#include "url/site.h"
#include "url/tracking.h"
#include "url/vesk_link.h"

namespace tessary::core {
namespace {

// Absent text becomes JSON null, not an empty string, so the caller can tell no value from an
// empty one.
json::Value text_or_null(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value();
}

}  // namespace

// inspect_text gives no error; only a missing `text` fails. Each part that inspection could not
// find is sent as null.
HandlerResult handle_url_inspect(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(std::string_view text, require_str_param(params, "text"));
  url::TextInspection inspection = url::inspect_text(text);
  json::Object result;
  result.set("class", inspection.scheme_class
                          ? json::Value(url::scheme_class_name(*inspection.scheme_class))
                          : json::Value());
  result.set("displayHost", text_or_null(inspection.display_host));
  result.set("forcedPunycode", json::Value(inspection.forced_punycode));
  result.set("isSearch", json::Value(inspection.is_search));
  result.set("scheme", text_or_null(inspection.scheme));
  return json::Value(std::move(result));
}

// The URL must parse before anything is stripped; a parse failure is returned as the error.
HandlerResult handle_url_strip(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(std::string_view text, require_str_param(params, "url"));
  TRY_ASSIGN(url::ParsedAddress address, url::parse_address(text));
  std::optional<std::string_view> host;
  // Without a registrable domain the host stays nullopt.
  if (address.registrable_domain) host = *address.registrable_domain;
  // Default strip settings, not any profile's, are applied to the original text, not to the parsed
  // address.
  url::StripResult stripped = url::strip_tracking_query(url::TrackingStripSettings{}, host, text);
  json::Object result;
  result.set("removed", strings_to_json_array(stripped.removed));
  insert_json_string(result, "url", stripped.url);
  return json::Value(std::move(result));
}

HandlerResult handle_url_is_third_party(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(std::string_view top_level_host, require_str_param(params, "top_level_host"));
  TRY_ASSIGN(std::string_view resource_host, require_str_param(params, "resource_host"));
  json::Object result;
  // The hosts go to same_site as given; "third_party" is simply its negation.
  result.set("third_party", json::Value(!url::same_site(top_level_host, resource_host)));
  return json::Value(std::move(result));
}

// A link the review refuses returns that error.
HandlerResult handle_vesk_review(CoreState& /*state*/, const json::Value& params) {
  TRY_ASSIGN(std::string_view link, require_str_param(params, "url"));
  TRY_ASSIGN(url::VeskLinkReview review, url::review_vesk_link(link));
  json::Array parameters;
  parameters.reserve(review.parameters.size());
  // Parameters become key/value objects in review order, duplicates kept, as an array would not
  // merge them.
  for (const url::FormPair& pair : review.parameters) {
    json::Object item;
    insert_json_string(item, "key", pair.name);
    insert_json_string(item, "value", pair.value);
    parameters.emplace_back(std::move(item));
  }
  json::Object result;
  insert_json_string(result, "action", review.action);
  result.set("expiry", text_or_null(review.expiry));
  result.set("origin", json::Value());
  result.set("parameters", json::Value(std::move(parameters)));
  insert_json_string(result, "scheme", review.scheme);
  result.set("signatureValid", json::Value(review.signature_valid));
  insert_json_string(result, "token", review.token);
  result.set("warnings", strings_to_json_array(review.warnings));
  return json::Value(std::move(result));
}

}  // namespace tessary::core
