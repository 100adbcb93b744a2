// Compiling the enabled filter lists, custom rules and allow rules into the
// filter engine, with the counters that core.health reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "blocking/filter_list.h"
#include "common/error.h"
#include "filter_engine/filter_engine.h"

namespace tessary::blocking {

struct EngineStats {
  std::uint64_t lists_loaded = 0;   // enabled lists added to the engine
  std::uint64_t network_rules = 0;  // rules accepted from those lists
  std::uint64_t user_rules = 0;     // accepted custom rules
  std::uint64_t allow_rules = 0;    // accepted allow rules

  friend bool operator==(const EngineStats&, const EngineStats&) = default;
};

struct BlockingEngine {
  filter_engine::FilterEngine engine;
  EngineStats stats;
};

// Checks every enabled list (the first failing one stops the build, its
// error carrying "list_id" and "list_source"), then the custom and allow
// rules, and builds the engine in debug mode so that matches report their
// rule texts.
Result<BlockingEngine> build_filter_engine(const std::vector<FilterList>& lists,
                                           const std::vector<std::string>& custom_rules,
                                           const std::vector<std::string>& allow_rules);

}  // namespace tessary::blocking
