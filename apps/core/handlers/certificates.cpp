// certificates.grantException, certificates.checkException and
// certificates.evaluatePins: certificate-error exceptions and pin checks on
// the certificate store of an unlocked profile's session.
#include <limits>
#include <variant>

#include "certificates/certificate_exceptions.h"
#include "certificates/certificate_pins.h"
#include "certificates/certificate_store.h"
#include "common/time.h"
#include "core/handlers/handlers.h"
#include "core/params.h"
#include "sessions/profile_session.h"

namespace tessary::core {
namespace {

constexpr std::int64_t kDefaultMinutes = 60;
constexpr std::uint16_t kDefaultPort = 443;

// A port given must be a whole number from 0 to 65,535 (443.0 is 443);
// absent or null it is 443. Anything else is refused, never wrapped or
// defaulted: an exception must cover exactly the port it names.
Result<std::uint16_t> port_param(const json::Value& params) {
  TRY_ASSIGN(const std::optional<std::uint64_t> port, checked_u64_param(params, "port"));
  if (!port) return kDefaultPort;
  if (*port > 65'535) return invalid_param_error("port");
  return static_cast<std::uint16_t>(*port);
}

std::int64_t minutes_to_seconds(std::int64_t minutes) {
  std::int64_t seconds;
  if (__builtin_mul_overflow(minutes, std::int64_t{60}, &seconds)) {
    return minutes > 0 ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  }
  return seconds;
}

// A JSON array of strings; any other value, or an array holding anything but
// strings, gives the empty list.
std::vector<std::string> string_list_param(const json::Value& params, std::string_view key) {
  std::vector<std::string> out;
  const json::Value* value = find_param(params, key);
  const json::Array* items = value != nullptr ? value->if_array() : nullptr;
  if (items == nullptr) return out;
  out.reserve(items->size());
  for (const json::Value& item : *items) {
    const std::string* text = item.if_string();
    if (text == nullptr) return {};
    out.push_back(*text);
  }
  return out;
}

json::Value certificate_exception_to_json(const certificates::CertificateException& exception) {
  json::Object o;
  insert_json_string(o, "host", exception.host);
  insert_json_u64(o, "port", exception.port);
  insert_json_string(o, "error_kind", exception.error_kind);
  insert_json_i64(o, "granted_at", exception.granted_at);
  insert_json_i64(o, "expires_at", exception.expires_at);
  insert_json_string(o, "scope", certificates::exception_scope_name(exception.scope));
  return json::Value(std::move(o));
}

json::Value certificate_pin_to_json(const certificates::CertificatePin& pin) {
  json::Object o;
  insert_json_string(o, "id", pin.id);
  insert_json_string(o, "host_pattern", pin.host_pattern);
  insert_json_string(o, "pin_type", certificates::pin_type_name(pin.pin_type));
  insert_json_string(o, "value_b64", pin.value_b64);
  insert_json_i64(o, "created_at", pin.created_at);
  o.set("expires_at", pin.expires_at ? json::Value(*pin.expires_at) : json::Value());
  o.set("note", pin.note ? json::Value(*pin.note) : json::Value());
  return json::Value(std::move(o));
}

json::Value pin_evaluation_to_json(const certificates::PinEvaluation& evaluation) {
  json::Object o;
  if (std::holds_alternative<certificates::NoPinsForHost>(evaluation)) {
    insert_verdict(o, "no_pins_for_host");
  } else if (const auto* pass = std::get_if<certificates::PinPass>(&evaluation)) {
    insert_verdict(o, "pass");
    insert_json_string(o, "matched_pin", pass->matched_pin);
  } else {
    const auto& violation = std::get<certificates::PinViolation>(evaluation);
    insert_verdict(o, "violation");
    json::Array expected;
    expected.reserve(violation.expected.size());
    for (const auto& pin : violation.expected) expected.push_back(certificate_pin_to_json(pin));
    o.set("expected", json::Value(std::move(expected)));
    insert_json_string(o, "host", violation.host);
  }
  return json::Value(std::move(o));
}

}  // namespace

HandlerResult handle_certificates_grant_exception(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  // Read as absent, a duration that cannot be read would grant the default
  // hour, longer than a caller asking for a minute meant; an error kind would
  // grant "unknown", past the refusal of a pin mismatch.
  TRY_ASSIGN(const std::optional<std::int64_t> minutes, checked_i64_param(params, "minutes"));
  TRY_ASSIGN(std::string_view host, require_str_param(params, "host"));
  certificates::ExceptionRequest request;
  request.host = host;
  TRY_ASSIGN(request.port, port_param(params));
  TRY_ASSIGN(const std::optional<std::string_view> error_kind,
             checked_str_param(params, "error_kind"));
  request.error_kind = error_kind.value_or("unknown");
  request.seconds = minutes_to_seconds(minutes.value_or(kDefaultMinutes));
  request.scope = certificates::ExceptionScope::Temporary;
  // Read as absent, an unreadable flag would let an HSTS site's errors be
  // bypassed.
  TRY_ASSIGN(const std::optional<bool> hsts, checked_bool_param(params, "hsts"));

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, profile_id));
  TRY_ASSIGN(certificates::CertificateException granted,
             certificates::grant_certificate_exception(session->certificates.exceptions, request,
                                                       unix_seconds_now(), hsts.value_or(false)));
  return certificate_exception_to_json(granted);
}

HandlerResult handle_certificates_check_exception(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(std::string_view host, require_str_param(params, "host"));
  TRY_ASSIGN(const std::uint16_t port, port_param(params));
  // The empty kind matches no exception, so a kind that is not a text can
  // only find none.
  const std::string_view error_kind = optional_str_param(params, "error_kind").value_or("");

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, profile_id));
  const bool active = certificates::has_certificate_exception(
      session->certificates.exceptions, host, port, error_kind, unix_seconds_now());
  json::Object result;
  result.set("active", json::Value(active));
  return json::Value(std::move(result));
}

HandlerResult handle_certificates_evaluate_pins(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(std::string_view profile_id, require_str_param(params, "profile_id"));
  TRY_ASSIGN(std::string_view host, require_str_param(params, "host"));
  // A presented value that cannot be read is none, and none matches no pin:
  // it can turn a pass into a violation, never the other way.
  certificates::PresentedCertificate presented;
  presented.leaf_spki_sha256_b64 = optional_str_param(params, "leaf_spki_sha256_b64").value_or("");
  presented.leaf_cert_sha256_b64 = optional_str_param(params, "leaf_cert_sha256_b64").value_or("");
  presented.chain_spki_sha256_b64 = string_list_param(params, "chain_spki_sha256_b64");

  TRY_ASSIGN(const sessions::OpenSession session,
             sessions::lock_open_session(state.profiles, profile_id));
  const certificates::PinEvaluation evaluation = certificates::evaluate_certificate_pins(
      session->certificates, host, presented, unix_seconds_now());
  return pin_evaluation_to_json(evaluation);
}

}  // namespace tessary::core
