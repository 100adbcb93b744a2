/*
 * Builds and parses the JSON plaintexts sealed into rows. The writers emit keys in a fixed order
 * through json::write_string. read_visit_blob parses every accepted form in full.
 * read_plain_visit_blob slices the writer's exact output for texts needing no escape, without
 * copying, and answers none otherwise so the caller falls back to the full reader.
 */
#include "history/sealed_payload.h"

#include "common/json.h"
#include "common/json_bytes.h"
#include "common/json_record.h"
#include "common/text.h"

namespace tessary::history {

std::string write_visit_blob(std::string_view url, std::string_view title) {
  std::string out = "{\"url\":";
  json::write_string(out, url);
  out += ",\"title\":";
  json::write_string(out, title);
  out += '}';
  return out;
}

std::string write_bookmark_payload(std::string_view url, std::string_view title,
                                   const std::vector<std::string>& tags) {
  std::string out = "{\"url\":";
  json::write_string(out, url);
  out += ",\"title\":";
  json::write_string(out, title);
  out += ",\"tags\":[";
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i != 0) out += ',';
    json::write_string(out, tags[i]);
  }
  out += "]}";
  return out;
}

// Fields are filled into blob as the record is read; any reader error becomes a PayloadError
// carrying its message text.
Expected<VisitBlob, PayloadError> read_visit_blob(std::string_view text) {
  VisitBlob blob;
  const json::Field fields[] = {{"url", json::string_into(blob.url)},
                                {"title", json::string_into(blob.title)}};
  auto read = json::read_document(
      text, [&](json::Parser& p) { return json::read_record(p, "struct VisitBlob", fields); });
  if (!read.ok()) return unexpected(PayloadError{read.error().to_string()});
  return blob;
}

std::optional<VisitBlobView> read_plain_visit_blob(std::string_view text) {
  constexpr std::string_view kHead = "{\"url\":\"";
  constexpr std::string_view kBetween = "\",\"title\":\"";
  constexpr std::string_view kTail = "\"}";
  // The size check keeps the head and tail from overlapping, so the substr below cannot underflow.
  // For example, a 20-byte input is shorter than 8 + 11 + 2 = 21 and is refused.
  if (text.size() < kHead.size() + kBetween.size() + kTail.size() || !text.starts_with(kHead) ||
      !text.ends_with(kTail)) {
    return std::nullopt;
  }
  text = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
  // Each text runs to the first byte a JSON string must escape.
  const std::size_t url_size = json::find_special_string_byte(text, 0);
  // The scan stops at the URL's first special byte; unless that byte begins the exact separator,
  // the text goes to the full reader.
  if (!text.substr(url_size).starts_with(kBetween)) return std::nullopt;
  const std::string_view title = text.substr(url_size + kBetween.size());
  // The title must reach the end with no special byte, so any escape or extra quote sends the text
  // to the full reader.
  if (json::find_special_string_byte(title, 0) != title.size()) return std::nullopt;
  const std::string_view url = text.substr(0, url_size);
  // Checked last, so that only well-formed UTF-8 is handed out as views.
  if (!is_valid_utf8(url) || !is_valid_utf8(title)) return std::nullopt;
  return VisitBlobView{url, title};
}

}  // namespace tessary::history
