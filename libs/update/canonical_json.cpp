#include "update/canonical_json.h"

namespace tessary::update {

// The project writer's compact form with sorted keys is exactly the
// canonical form.
void write_canonical_json(std::string& out, const json::Value& value) {
  json::write(out, value, json::KeyOrder::Sorted);
}

}  // namespace tessary::update
