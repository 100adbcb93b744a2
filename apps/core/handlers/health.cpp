/*
 * Answers core.health with ok set to true and the filter engine's four counters. It reads only the
 * const stats, which are fixed at start-up, so it takes no lock.
 */
#include "core/handlers/handlers.h"
#include "core/params.h"

namespace tessary::core {

// The parameters are ignored, so any params value gets the same answer.
HandlerResult handle_core_health(CoreState& state, const json::Value& /*params*/) {
  const EngineStats& s = state.engine_stats;
  json::Object engine;
  insert_json_u64(engine, "allow_rules", s.allow_rules);
  insert_json_u64(engine, "lists_loaded", s.lists_loaded);
  insert_json_u64(engine, "network_rules", s.network_rules);
  insert_json_u64(engine, "user_rules", s.user_rules);
  json::Object result;
  result.set("engine", json::Value(std::move(engine)));
  result.set("ok", json::Value(true));
  return json::Value(std::move(result));
}

}  // namespace tessary::core
