// One address has many written forms: a default or empty port, "." and
// ".." segments (also spelled with "%2e"), backslashes for slashes. Over the
// requests of the shared corpus and EasyList and EasyPrivacy, every such
// form of a request gets the verdict of the address the URL Standard reads
// it as (its serialization), so that no spelling escapes a rule or falls
// under one that its address does not.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocking/blocking_engine.h"
#include "blocking/classify.h"
#include "test_support/corpus_requests.h"
#include "url/url.h"

namespace tessary::blocking {
namespace {

// The corpus lists compiled as list management compiles a subscription;
// null when the corpus is not beside the project.
const filter_engine::FilterEngine* corpus_engine() {
  static const BlockingEngine* const engine = []() -> const BlockingEngine* {
    std::vector<FilterList> lists;
    for (const char* name : {"easylist.txt", "easyprivacy.txt"}) {
      FilterList list;
      list.kind = FilterListKind::Subscription;
      list.id = name;
      list.qualified_id = std::string("subscription:") + name;
      list.text = testing::benchmark_corpus_list(name);
      if (list.text.empty()) return nullptr;
      lists.push_back(std::move(list));
    }
    Result<BlockingEngine> built = build_filter_engine(lists, {}, {});
    if (!built.ok()) std::abort();
    return new BlockingEngine(std::move(built).value());
  }();
  return engine == nullptr ? nullptr : &engine->engine;
}

// A verdict, or nothing for an address the engine refuses.
using Verdict = std::optional<ClassifyResult>;

Verdict verdict_of(const filter_engine::FilterEngine& engine, std::string_view url,
                   const testing::CorpusRequest& request) {
  Result<ClassifyResult> result =
      classify_request(engine, url, request.first_party, request.request_type, "GET");
  if (!result.ok()) return std::nullopt;
  return std::move(result).value();
}

std::string describe(const Verdict& v) {
  if (!v) return "refused";
  std::string out = v->blocked ? "blocked" : "not blocked";
  if (v->exception) out += ", exception";
  if (v->important) out += ", important";
  return out + " by " + v->matched_rule.value_or("no rule");
}

// An address of a special scheme cut into its parts: everything up to the
// end of the host, the path, and the query and fragment.
struct AddressParts {
  std::string_view head;
  std::string_view default_port;
  std::string_view path;
  std::string_view rest;
};

std::optional<AddressParts> parts_of(std::string_view url) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDefaultPorts = {
      {{"http://", "80"}, {"https://", "443"}, {"ws://", "80"}, {"wss://", "443"}, {"ftp://", "21"}}};
  for (const auto& [prefix, port] : kDefaultPorts) {
    if (!url.starts_with(prefix)) continue;
    const std::size_t path = url.find('/', prefix.size());
    if (path == std::string_view::npos) return std::nullopt;
    const std::size_t rest = std::min(url.find_first_of("?#", path), url.size());
    return AddressParts{url.substr(0, path), port, url.substr(path, rest - path), url.substr(rest)};
  }
  return std::nullopt;
}

std::string with_backslashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// The path with its first segment taken back by a ".." right after it
// ("/pagead/x.js" as "/pagead/../x.js"), or the path itself when it has
// one segment only.
std::string with_first_segment_undone(std::string_view path) {
  const std::size_t second = path.find('/', 1);
  if (second == std::string_view::npos) return std::string(path);
  return std::string(path.substr(0, second)) + "/.." + std::string(path.substr(second));
}

// The written forms of one serialized address: a default and an empty
// port, dot segments in each spelling before the path and one that undoes
// its first segment, backslashes, and these combined.
std::vector<std::string> written_forms(const AddressParts& a) {
  const std::string head(a.head);
  const std::string path(a.path);
  const std::string rest(a.rest);
  const std::string default_port = ":" + std::string(a.default_port);
  return {
      head + default_port + path + rest,
      head + ":" + path + rest,
      head + "/." + path + rest,
      head + "/%2e" + path + rest,
      head + "/%2E" + path + rest,
      head + "/x/.." + path + rest,
      head + "/x/%2e%2E" + path + rest,
      head + "/x/.%2e" + path + rest,
      head + "/x/%2E." + path + rest,
      head + with_first_segment_undone(path) + rest,
      head + with_backslashes(path) + rest,
      head + default_port + "\\x\\%2e%2e" + with_backslashes(path) + rest,
      head + ":\\." + with_backslashes(with_first_segment_undone(path)) + rest,
      head + default_port + "/./x/../" + path.substr(1) + "/." + rest,
  };
}

// Every fourth request of the corpus: enough to hold thousands of blocked
// requests and their forms, and quick under the sanitizers.
constexpr std::size_t kSampleStride = 4;

TEST(ClassifyRequest, WrittenFormsOfCorpusAddressesGetTheVerdictOfTheirSerialization) {
  const filter_engine::FilterEngine* engine = corpus_engine();
  const std::vector<testing::CorpusRequest> corpus = testing::benchmark_corpus_requests();
  if (engine == nullptr || corpus.empty()) GTEST_SKIP() << "the shared benchmark corpus is not there";

  std::size_t requests = 0;
  std::size_t requests_changed = 0;
  std::size_t forms = 0;
  std::size_t changed = 0;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < corpus.size(); i += kSampleStride) {
    const testing::CorpusRequest& request = corpus[i];
    const std::optional<AddressParts> parts = parts_of(request.url);
    if (!parts) continue;
    const Verdict as_given = verdict_of(*engine, request.url, request);
    const std::size_t changed_before = changed;
    for (const std::string& form : written_forms(*parts)) {
      auto serialized = url::Url::parse(form);
      ASSERT_TRUE(serialized.ok()) << form;
      const std::string_view href = serialized->href();
      const Verdict expected = href == request.url ? as_given : verdict_of(*engine, href, request);
      const Verdict got = verdict_of(*engine, form, request);
      ++forms;
      if (got == expected) continue;
      ++changed;
      if (shown++ < 10)
        ADD_FAILURE() << form << " (" << request.request_type << ", from " << request.first_party
                      << "): " << describe(got) << ", while " << href << " is " << describe(expected);
    }
    ++requests;
    if (changed > changed_before) ++requests_changed;
  }
  EXPECT_EQ(changed, 0u) << changed << " of " << forms << " written forms (of " << requests_changed
                         << " of " << requests << " requests) changed their verdict";
  EXPECT_GT(forms, 100000u);
}

}  // namespace
}  // namespace tessary::blocking
