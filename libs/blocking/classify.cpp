#include "blocking/classify.h"

#include "filter_engine/request.h"

namespace tessary::blocking {
namespace {

bool is_document_type(std::string_view type) {
  return type == "document" || type == "main_frame" || type == "mainFrame";
}

// Takes the rule text out of the check's answer, which is dropped after.
std::optional<std::string> take_rule_text(filter_engine::FilterMatchState& state) {
  if (!state.matched || !state.details || state.details->rule_text.empty()) return std::nullopt;
  return std::move(state.details->rule_text);
}

}  // namespace

std::string_view engine_request_type(std::string_view type) {
  struct Entry {
    std::string_view caller;
    std::string_view engine;
  };
  static constexpr Entry kTypes[] = {
      {"xhr", "xmlhttprequest"},       {"fetch", "xmlhttprequest"},
      {"xmlhttprequest", "xmlhttprequest"},
      {"font", "font"},                {"ping", "ping"},
      {"beacon", "ping"},              {"style", "stylesheet"},
      {"stylesheet", "stylesheet"},    {"image", "image"},
      {"imageset", "image"},           {"media", "media"},
      {"iframe", "subdocument"},       {"subFrame", "subdocument"},
      {"sub_frame", "subdocument"},    {"subdocument", "subdocument"},
      {"script", "script"},            {"object", "object"},
      {"object_subrequest", "object"}, {"document", "document"},
      {"mainFrame", "document"},       {"main_frame", "document"},
      {"websocket", "websocket"},      {"webSocket", "websocket"},
      {"cspReport", "csp_report"},     {"csp_report", "csp_report"},
  };
  for (const Entry& e : kTypes)
    if (e.caller == type) return e.engine;
  return "other";
}

Result<ClassifyResult> classify_request(const filter_engine::FilterEngine& engine,
                                        std::string_view url, std::string_view first_party,
                                        std::string_view request_type, std::string_view method) {
  const bool document = is_document_type(request_type);
  const bool may_block = !document;
  const std::string_view source = document ? url : first_party;

  auto request = filter_engine::Request::create(url, source, engine_request_type(request_type), method);
  if (!request.ok()) {
    CoreError error = core_error_new(ErrorCode::InvalidUrl, "The request address could not be understood.");
    error = with_diagnostic(std::move(error), "request", url);
    return with_diagnostic(std::move(error), "parse_error",
                           filter_engine::request_error_text(request.error()));
  }

  filter_engine::CheckResult check = engine.check_request(*request, engine.resources());
  ClassifyResult result;
  result.matched_rule = take_rule_text(check.filter);
  if (!result.matched_rule) result.matched_rule = take_rule_text(check.exception);
  result.exception = check.exception.matched;
  result.important = check.important;
  result.blocked = may_block && (check.important || (check.filter.matched && !check.exception.matched));
  return result;
}

}  // namespace tessary::blocking
