#include "blocking/classify.h"
#include "core/handlers/handlers.h"
#include "core/params.h"

namespace tessary::core {

HandlerResult handle_blocking_classify(CoreState& state, const json::Value& params) {
  TRY_ASSIGN(const std::string_view url, require_str_param(params, "url"));
  const std::string_view first_party = optional_str_param(params, "first_party").value_or("");
  const std::string_view request_type = optional_str_param(params, "request_type").value_or("other");
  TRY_ASSIGN(blocking::ClassifyResult verdict,
             blocking::classify_request(state.filter_engine(), url, first_party, request_type, "GET"));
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
