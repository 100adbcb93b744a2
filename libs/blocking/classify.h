// Classifying one network request of the browser with the filter engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "filter_engine/filter_engine.h"
#include "filter_engine/request.h"

namespace tessary::blocking {

struct ClassifyResult {
  // The rule text of the blocking filter, else of the exception filter.
  std::optional<std::string> matched_rule;
  bool blocked = false;
  bool exception = false;  // an exception filter matched
  bool important = false;  // the blocking filter carries "important"

  friend bool operator==(const ClassifyResult&, const ClassifyResult&) = default;
};

// The engine's request type for a caller's request type (exact,
// case-sensitive; unknown texts give Other).
filter_engine::RequestType engine_request_type(std::string_view request_type);

// A document request is checked as coming from itself and is never
// blocked; its matches are still reported. InvalidUrl when the engine
// cannot make a request of `url`.
Result<ClassifyResult> classify_request(const filter_engine::FilterEngine& engine,
                                        std::string_view url, std::string_view first_party,
                                        std::string_view request_type, std::string_view method);

}  // namespace tessary::blocking
