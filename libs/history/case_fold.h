// Case folding for history search: full Unicode case folding (foldings that
// change the length included), with no language-specific tailoring. Unlike
// lower-casing it does not look at the letters around a letter, so a query
// folds to the same text as every place it occurs in: the three forms of
// sigma all fold to σ, whether or not the query ends where a word does.
#pragma once

#include <string>
#include <string_view>

namespace tessary::history {

// `text` must be UTF-8; an ill-formed sequence is kept as it is.
std::string fold_case(std::string_view text);

}  // namespace tessary::history
