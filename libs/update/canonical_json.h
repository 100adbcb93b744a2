// The canonical JSON text of a value: no white space, object members in
// ascending byte order of their keys, strings with the minimal escapes
// (\" \\ \b \t \n \f \r, other control characters as \u00xx in lower case,
// everything else as itself), integers in plain decimal. A signed update
// manifest is accepted only when its bytes are exactly this text.
#pragma once

#include <string>

#include "common/json.h"

namespace tessary::update {

// Appends the canonical text of `value` to `out`. An object read with a
// repeated key is written with that key once, so such input never matches
// its canonical text.
void write_canonical_json(std::string& out, const json::Value& value);

}  // namespace tessary::update
