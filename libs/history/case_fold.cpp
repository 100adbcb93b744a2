#include "history/case_fold.h"

#include "common/ascii.h"
#include "common/wipe.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>

#include <memory>

namespace tessary::history {

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The default folding (no Turkic dotted and dotless i), opened once. A const
// UCaseMap may be used from any thread.
const UCaseMap* default_folding() {
  static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* opened = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status)) opened = nullptr;
    return std::unique_ptr<UCaseMap, CaseMapCloser>(opened);
  }();
  return map.get();
}

}  // namespace

std::string fold_case(std::string_view text) {
  // ASCII text folds to its ASCII lower case; most URLs take this path.
  if (is_ascii(text)) return ascii_lowered(text);
  const UCaseMap* map = default_folding();
  if (map == nullptr || text.size() > 0x3fffffff) return std::string(text);
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucasemap_utf8FoldCase(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                              static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // The text may be a decrypted title: what was folded so far is wiped
      // before its buffer is let go of.
      wipe_memory(out.data(), out.size());
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::string(text);
}

FoldedQuery::FoldedQuery(std::string_view query) : search_(fold_case(query)) {}

bool FoldedQuery::matches(std::string_view text, std::string& scratch) const {
  if (search_.needle().empty()) return true;
  if (is_ascii(text)) {
    // ASCII text folds to its ASCII lower case.
    reserve_wiped(scratch, text.size());
    scratch.assign(text);
    ascii_lower_in_place(scratch);
    return search_.find_in(scratch) != std::string_view::npos;
  }
  std::string folded_text = fold_case(text);
  const WipedOnExit wipe(folded_text);
  return search_.find_in(folded_text) != std::string_view::npos;
}

}  // namespace tessary::history
