#include "history/sealed_payload.h"

#include "common/json.h"
#include "common/json_parser.h"

namespace tessary::history {

namespace {

Expected<std::string, PayloadError> string_field(const json::Value* value, std::string_view key) {
  if (value == nullptr) return unexpected(PayloadError{"missing field `" + std::string(key) + "`"});
  if (const std::string* text = value->if_string()) return *text;
  return unexpected(
      PayloadError{"invalid type: " + json::describe_for_error(*value) + ", expected a string"});
}

}  // namespace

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
  auto parsed = json::parse(text);
  if (!parsed.ok()) return unexpected(PayloadError{parsed.error().to_string()});
  const json::Value& value = *parsed;
  const json::Value* url = nullptr;
  const json::Value* title = nullptr;
  if (const json::Object* object = value.if_object()) {
    for (const char* key : {"url", "title"}) {
      if (object->count(key) > 1) {
        return unexpected(PayloadError{"duplicate field `" + std::string(key) + "`"});
      }
    }
    url = object->find("url");
    title = object->find("title");
  } else if (const json::Array* array = value.if_array()) {
    if (array->size() < 2) {
      return unexpected(PayloadError{"invalid length " + std::to_string(array->size()) +
                                     ", expected struct VisitBlob with 2 elements"});
    }
    if (array->size() > 2) return unexpected(PayloadError{"trailing characters"});
    url = &(*array)[0];
    title = &(*array)[1];
  } else {
    return unexpected(PayloadError{"invalid type: " + json::describe_for_error(value) +
                                   ", expected struct VisitBlob"});
  }
  VisitBlob blob;
  TRY_ASSIGN(blob.url, string_field(url, "url"));
  TRY_ASSIGN(blob.title, string_field(title, "title"));
  return blob;
}

}  // namespace tessary::history
