// The cosmetic bins written as the CosmeticFiltersTable of the engine store.

#include "filter_engine/internal/cosmetic_writer.h"

#include "filter_engine/engine_store_generated.h"

namespace tessary::filter_engine {
namespace {

using flatbuffers::Offset;
using flatbuffers::String;
using flatbuffers::Vector;

// Every string is created before the vector of their offsets, because a flatbuffers builder cannot
// start a vector while another object is still open.
template <class Range>
Offset<Vector<Offset<String>>> write_strings(flatbuffers::FlatBufferBuilder& fbb, const Range& strings) {
  std::vector<Offset<String>> offsets;
  offsets.reserve(strings.size());
  for (const std::string& s : strings) offsets.push_back(fbb.CreateString(s));
  return fbb.CreateVector(offsets);
}

// The two vectors run in parallel: `index[i]` is the key whose selector list is `values[i]`.
struct StringMapVectors {
  Offset<Vector<Offset<String>>> index;
  Offset<Vector<Offset<fb::StringVectorTable>>> values;
};

// Keys of a complex-rule bin in key order, with their selector lists.
StringMapVectors write_string_map(flatbuffers::FlatBufferBuilder& fbb,
                                  const std::map<std::string, std::vector<std::string>>& map) {
  // std::map iterates in key order, so the key vector is written sorted. The keys are collected
  // first because their strings can only be created once all selector tables are written.
  std::vector<std::string> keys;
  std::vector<Offset<fb::StringVectorTable>> values;
  for (const auto& [key, selectors] : map) {
    keys.push_back(key);
    // Each key's selector strings and their table are written inside the loop, before the next key
    // is handled.
    values.push_back(fb::CreateStringVectorTable(fbb, write_strings(fbb, selectors)));
  }
  return {write_strings(fbb, keys), fbb.CreateVector(values)};
}

struct HashMapVectors {
  Offset<Vector<std::uint64_t>> index;
  Offset<Vector<Offset<fb::StringVectorTable>>> values;
};

// Site hashes in ascending order, with their rule lists.
HashMapVectors write_hash_map(flatbuffers::FlatBufferBuilder& fbb,
                              const std::map<std::uint64_t, std::vector<std::string>>& map) {
  // The uint64 keys come out of the std::map in ascending order, and each one pairs with the rule
  // list at the same position.
  std::vector<std::uint64_t> keys;
  std::vector<Offset<fb::StringVectorTable>> values;
  for (const auto& [key, rules] : map) {
    keys.push_back(key);
    values.push_back(fb::CreateStringVectorTable(fbb, write_strings(fbb, rules)));
  }
  return {fbb.CreateVector(keys), fbb.CreateVector(values)};
}

// An optional vector of a HostnameRulesTable: written only when not empty.
Offset<Vector<Offset<String>>> write_optional_strings(flatbuffers::FlatBufferBuilder& fbb,
                                                      const std::vector<std::string>& strings) {
  // An offset of 0 is a null offset, and the generated create function leaves a field with a null
  // offset out of the table. An empty list therefore costs no vector at all.
  if (strings.empty()) return 0;
  return write_strings(fbb, strings);
}

}  // namespace

flatbuffers::uoffset_t write_cosmetic_filters(const CosmeticCacheBuilder& cosmetic,
                                              flatbuffers::FlatBufferBuilder& fbb) {
  // All child vectors are written before the table that refers to them, as the builder requires.
  // The order of these calls changes only the byte layout.
  const auto simple_class = write_strings(fbb, cosmetic.simple_class_rules);
  const auto simple_id = write_strings(fbb, cosmetic.simple_id_rules);
  const auto misc = write_strings(fbb, cosmetic.misc_generic_selectors);
  const StringMapVectors complex_class = write_string_map(fbb, cosmetic.complex_class_rules);
  const StringMapVectors complex_id = write_string_map(fbb, cosmetic.complex_id_rules);
  const HashMapVectors hide = write_hash_map(fbb, cosmetic.hostname_hide);
  const HashMapVectors inject = write_hash_map(fbb, cosmetic.hostname_inject_script);

  std::vector<std::uint64_t> site_keys;
  std::vector<Offset<fb::HostnameRulesTable>> site_rules;
  // `site_keys[i]` and `site_rules[i]` stay paired because both are pushed in the same iteration.
  // Each site's four optional vectors are written before its HostnameRulesTable.
  for (const auto& [site, rules] : cosmetic.hostname_rules) {
    site_keys.push_back(site);
    const auto unhide = write_optional_strings(fbb, rules.unhide);
    const auto uninject = write_optional_strings(fbb, rules.uninject_script);
    const auto procedural = write_optional_strings(fbb, rules.procedural_action);
    const auto procedural_exception = write_optional_strings(fbb, rules.procedural_action_exception);
    site_rules.push_back(fb::CreateHostnameRulesTable(fbb, unhide, uninject, procedural, procedural_exception));
  }
  const auto site_index = fbb.CreateVector(site_keys);
  const auto site_values = fbb.CreateVector(site_rules);

  // Only the raw offset is returned, so callers wrap it in their own generated offset type.
  return fb::CreateCosmeticFiltersTable(fbb, simple_class, simple_id, misc, complex_class.index,
                                        complex_class.values, complex_id.index, complex_id.values, hide.index,
                                        hide.values, inject.index, inject.values, site_index, site_values)
      .o;
}

}  // namespace tessary::filter_engine
