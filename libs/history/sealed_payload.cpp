#include "history/sealed_payload.h"

#include "common/json.h"
#include "common/json_record.h"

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

Expected<VisitBlob, PayloadError> read_visit_blob(std::string_view text) {
  VisitBlob blob;
  const json::Field fields[] = {{"url", json::string_into(blob.url)},
                                {"title", json::string_into(blob.title)}};
  auto read = json::read_document(
      text, [&](json::Parser& p) { return json::read_record(p, "struct VisitBlob", fields); });
  if (!read.ok()) return unexpected(PayloadError{read.error().to_string()});
  return blob;
}

}  // namespace tessary::history
