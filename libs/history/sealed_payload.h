// The plaintexts sealed into history and bookmark rows: compact JSON with the
// keys in declared order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/expected.h"

namespace tessary::history {

struct VisitBlob {
  std::string url;    // exactly as first recorded
  std::string title;  // as given with the first recorded visit

  friend bool operator==(const VisitBlob&, const VisitBlob&) = default;
};

// {"url":"...","title":"..."}
std::string write_visit_blob(std::string_view url, std::string_view title);

// Why a sealed payload could not be read.
struct PayloadError {
  std::string message;
};

// The object form (any key order, other keys skipped, "url" and "title" each
// once) or the array [url, title]. The error is the reader's message, with
// " at line L column C" when the fault has a place in the text.
Expected<VisitBlob, PayloadError> read_visit_blob(std::string_view text);

// {"url":"...","title":"...","tags":[...]}
std::string write_bookmark_payload(std::string_view url, std::string_view title,
                                   const std::vector<std::string>& tags);

}  // namespace tessary::history
