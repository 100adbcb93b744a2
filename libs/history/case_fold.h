// Case folding for history search: full Unicode case folding (foldings that
// change the length included), with no language-specific tailoring. Unlike
// lower-casing it does not look at the letters around a letter, so a query
// folds to the same text as every place it occurs in: the three forms of
// sigma all fold to σ, whether or not the query ends where a word does.
#pragma once

#include <string>
#include <string_view>

#include "history/substring_search.h"

namespace tessary::history {

// `text` must be UTF-8; an ill-formed sequence is kept as it is.
std::string fold_case(std::string_view text);

// A search query, folded and prepared for searching once, then matched
// against any number of texts: a text matches when its folded form contains
// the folded query, which takes time linear in the two whatever they hold.
// The empty query matches every text.
class FoldedQuery {
 public:
  explicit FoldedQuery(std::string_view query);

  // Whether `text` matches. An ASCII text (most URLs and many titles) is
  // folded into `scratch`, a buffer kept from text to text: it is grown only
  // after being wiped, and its owner wipes it when done, since the texts are
  // decrypted history. Any other text is folded into a string of its own,
  // wiped before it is freed.
  bool matches(std::string_view text, std::string& scratch) const;

 private:
  SubstringSearch search_;
};

}  // namespace tessary::history
