// The hosts of the shared benchmark corpus beside the project (the page and
// request addresses of ../shared/bench/requests.jsonl and the addresses of
// ../shared/bench/urls.txt), for tests that compare two answers host by
// host over real traffic. Hosts are taken in ASCII lower case, each once;
// hosts with other bytes are left out. Empty when the corpus is not there.
#pragma once

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::testing {

inline std::string corpus_host_of(std::string_view url) {
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  url.remove_prefix(scheme_end + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  url = url.substr(0, url.find(':'));
  std::string host;
  for (char c : url) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return {};
    host += c;
  }
  return host;
}

inline std::vector<std::string> benchmark_corpus_hosts() {
  const std::string dir = TESSARY_SOURCE_DIR "/../shared/bench/";
  std::set<std::string> hosts;
  auto add = [&](std::string_view url) {
    if (std::string host = corpus_host_of(url); !host.empty()) hosts.insert(std::move(host));
  };
  std::ifstream urls(dir + "urls.txt");
  for (std::string line; std::getline(urls, line);) add(line);
  // One JSON object a line: the texts after "url" and "first_party".
  std::ifstream requests(dir + "requests.jsonl");
  for (std::string line; std::getline(requests, line);) {
    for (std::string_view key : {"\"url\":\"", "\"first_party\":\""}) {
      const std::size_t start = line.find(key);
      if (start == std::string::npos) continue;
      const std::size_t value = start + key.size();
      add(std::string_view(line).substr(value, line.find('"', value) - value));
    }
  }
  return {hosts.begin(), hosts.end()};
}

}  // namespace tessary::testing
