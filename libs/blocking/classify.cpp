/*
 * Classifies one request against a built filter engine. The caller's request-type name is mapped
 * to the engine's type, and the URL and its source are made into an engine request. The engine's
 * check answer is then turned into the verdict: the matched rule text, whether an exception or
 * important rule matched, and whether the request is blocked.
 */
#include "blocking/classify.h"

#include "filter_engine/request.h"

namespace tessary::blocking {
namespace {

// These three spellings all name a top-level document load, and each also maps to Document below.
bool is_document_type(std::string_view type) {
  return type == "document" || type == "main_frame" || type == "mainFrame";
}

// Takes the rule text out of the check's answer, which is dropped after.
std::optional<std::string> take_rule_text(filter_engine::FilterMatchState& state) {
  // Gives nothing when there was no match, no details or an empty text; moving is possible because
  // the check is dropped after.
  if (!state.matched || !state.details || state.details->rule_text.empty()) return std::nullopt;
  return std::move(state.details->rule_text);
}

}  // namespace

filter_engine::RequestType engine_request_type(std::string_view type) {
  using enum filter_engine::RequestType;
  struct Entry {
    std::string_view caller;
    filter_engine::RequestType engine;
  };
  // Several caller spellings share one engine type. The scan is linear and case-sensitive, so
  // "XHR" or any unlisted name falls through to Other.
  static constexpr Entry kTypes[] = {
      {"xhr", XmlHttpRequest},       {"fetch", XmlHttpRequest},
      {"xmlhttprequest", XmlHttpRequest},
      {"font", Font},                {"ping", Ping},
      {"beacon", Ping},              {"style", Stylesheet},
      {"stylesheet", Stylesheet},    {"image", Image},
      {"imageset", Image},           {"media", Media},
      {"iframe", Subdocument},       {"subFrame", Subdocument},
      {"sub_frame", Subdocument},    {"subdocument", Subdocument},
      {"script", Script},            {"object", Object},
      {"object_subrequest", Object}, {"document", Document},
      {"mainFrame", Document},       {"main_frame", Document},
      {"websocket", Websocket},      {"webSocket", Websocket},
      {"cspReport", CspReport},      {"csp_report", CspReport},
  };
  for (const Entry& e : kTypes)
    if (e.caller == type) return e.engine;
  return Other;
}

Result<ClassifyResult> classify_request(const filter_engine::FilterEngine& engine,
                                        std::string_view url, std::string_view first_party,
                                        std::string_view request_type, std::string_view method) {
  const bool document = is_document_type(request_type);
  const bool may_block = !document;
  const std::string_view source = document ? url : first_party;

  auto request = filter_engine::Request::create(url, source, engine_request_type(request_type),
                                                filter_engine::request_method_code(method));
  // An address the engine cannot read is answered as InvalidUrl, with the request and the engine's
  // parse error as diagnostics.
  if (!request.ok()) {
    CoreError error = core_error_new(ErrorCode::InvalidUrl, "The request address could not be understood.");
    error = with_diagnostic(std::move(error), "request", url);
    return with_diagnostic(std::move(error), "parse_error",
                           filter_engine::request_error_text(request.error()));
  }

  filter_engine::CheckResult check = engine.check_request(*request);
  ClassifyResult result;
  // The blocking rule's text is preferred; the exception's text is reported only when no blocking
  // rule text was taken.
  result.matched_rule = take_rule_text(check.filter);
  if (!result.matched_rule) result.matched_rule = take_rule_text(check.exception);
  result.exception = check.exception.matched;
  result.important = check.important;
  // An important match blocks even over an exception. Without it, a match blocks only if no
  // exception matched: filter and exception both matched, not important, gives false.
  result.blocked = may_block && (check.important || (check.filter.matched && !check.exception.matched));
  return result;
}

}  // namespace tessary::blocking
