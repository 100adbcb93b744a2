#include "blocking/classify.h"
#include "core/handlers/handlers.h"
#include "core/params.h"

namespace tessary::core {

HandlerResult handle_blocking_classify(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(const std::string_view url, require_str_param(params, "url"));
  // Read as absent, a first party that is not a text would leave the request
  // without a page, so that no rule limited to some sites' pages or to
  // first-party requests blocks it, and a type that is not a text would be
  // other, so that no rule limited to a type does: both are refused. A text
  // the engine has no name for is a type of the browser's, and counts as other.
  TRY_ASSIGN(const std::optional<std::string_view> first_party,
             checked_str_param(params, "first_party"));
  TRY_ASSIGN(const std::optional<std::string_view> request_type,
             checked_str_param(params, "request_type"));
  TRY_ASSIGN(blocking::ClassifyResult verdict,
             blocking::classify_request(state.filter_engine(), url, first_party.value_or(""),
                                        request_type.value_or("other"), "GET"));
  // Every page request comes through here: the members go in at once, in
  // the ascending key order the answer is written in.
  json::Object result;
  result.reserve(4);
  result.append("blocked", json::Value(verdict.blocked));
  result.append("exception", json::Value(verdict.exception));
  result.append("important", json::Value(verdict.important));
  result.append("matched_rule", verdict.matched_rule ? json::Value(std::move(*verdict.matched_rule))
                                                     : json::Value(nullptr));
  return json::Value(std::move(result));
}

}  // namespace tessary::core
