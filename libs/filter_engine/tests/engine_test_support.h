// Shared helpers of the engine tests: building an engine from rule lines
// and reading its store.
#pragma once

#include <string>
#include <vector>

#include "filter_engine/engine_store_generated.h"
#include "filter_engine/filter_engine.h"

namespace tessary::filter_engine::testing {

inline std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// How a test engine is built: by default in debug mode (rule texts and
// positions kept), with token-less filters fused.
struct TestEngine {
  bool debug = true;
  bool fuse_tokenless_filters = true;
};

inline FilterEngine engine_of(const std::vector<std::string>& lines, TestEngine how = {}) {
  FilterSet set{.debug = how.debug, .keep_positions = how.debug};
  set.add_filter_list(join_lines(lines), kNetworkRulesOnly);
  return FilterEngine::from_filter_set(std::move(set),
                                       {.fuse_tokenless_filters = how.fuse_tokenless_filters});
}

inline const fb::NetworkFilterList& list_of(const FilterEngine& engine, NetworkListId id) {
  return *engine.storage().network_list(id);
}

// The rule texts stored in a list, in index order (debug stores only).
inline std::vector<std::string> raw_lines_of(const FilterEngine& engine, NetworkListId id) {
  std::vector<std::string> out;
  for (const auto* f : *list_of(engine, id).filter_map_values())
    out.push_back(stored_rule_text(engine.storage(), *f));
  return out;
}

// Whether a table stores the field (a field equal to its default is not
// written).
template <class T>
bool stores_field(const T& table, flatbuffers::voffset_t field) {
  return reinterpret_cast<const flatbuffers::Table*>(&table)->CheckField(field);
}

}  // namespace tessary::filter_engine::testing
