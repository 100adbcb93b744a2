// The requests of the shared benchmark corpus beside the project
// (../shared/bench/requests.jsonl, one JSON object a line with "url",
// "first_party" and "request_type"), and its two filter lists, for tests
// that hold an answer against real traffic and real lists. Empty when the
// corpus is not there.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace tessary::testing {

inline std::string benchmark_corpus_dir() { return TESSARY_SOURCE_DIR "/../shared/bench/"; }

struct CorpusRequest {
  std::string url;
  std::string first_party;
  std::string request_type;
};

// Every request of the corpus, in its order; a line that is no JSON object
// is left out.
inline std::vector<CorpusRequest> benchmark_corpus_requests() {
  std::vector<CorpusRequest> requests;
  std::ifstream in(benchmark_corpus_dir() + "requests.jsonl");
  const auto text = [](const json::Value& object, std::string_view key) {
    const json::Value* value = object.find(key);
    const std::string* s = value == nullptr ? nullptr : value->if_string();
    return s == nullptr ? std::string() : *s;
  };
  for (std::string line; std::getline(in, line);) {
    auto value = json::parse(line);
    if (!value.ok() || !value->is_object()) continue;
    requests.push_back({text(*value, "url"), text(*value, "first_party"), text(*value, "request_type")});
  }
  return requests;
}

// The text of one of the corpus's filter lists ("easylist.txt",
// "easyprivacy.txt"), empty when it is not there.
inline std::string benchmark_corpus_list(std::string_view name) {
  std::ifstream in(benchmark_corpus_dir() + "lists/" + std::string(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace tessary::testing
