// The plaintexts sealed into history and bookmark rows: compact JSON with the
// keys in declared order.
#pragma once

#include <optional>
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

// The texts of a visit blob, viewed in the plaintext they were read from.
struct VisitBlobView {
  std::string_view url;
  std::string_view title;
};

// Reads in place the form write_visit_blob gives texts that need no escape:
// exactly {"url":"...","title":"..."} with well-formed UTF-8 and no quotation
// mark, backslash or control character inside. Answers none for anything
// else, which read_visit_blob then reads (or refuses) in full; whatever this
// accepts, read_visit_blob reads to the same texts.
std::optional<VisitBlobView> read_plain_visit_blob(std::string_view text);

// {"url":"...","title":"...","tags":[...]}
std::string write_bookmark_payload(std::string_view url, std::string_view title,
                                   const std::vector<std::string>& tags);

}  // namespace tessary::history
