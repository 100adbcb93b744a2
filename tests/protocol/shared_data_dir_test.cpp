// Two cores on one data directory, as when the front end is started twice:
// both start on a directory neither has made yet, both open the same
// profile, and what they record side by side reads as if one core had
// recorded it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core_process.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

const std::string kHealth =
    R"({"id":"h","result":{"engine":{"allow_rules":0,"lists_loaded":1,"network_rules":276,)"
    R"("user_rules":0},"ok":true}})";

RunOptions with_data_dir(const std::string& data) {
  RunOptions options;
  options.args = {"--data-dir", data};
  return options;
}

std::string request(const std::string& id, const std::string& method, const std::string& params) {
  return R"({"id":")" + id + R"(","method":")" + method + R"(","params":)" + params + "}";
}

// The value of "key":"..." in a response line.
std::string text_field(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + key + "\":\"([^\"]*)\""))) return "";
  return m[1];
}

// Each round a new directory: both cores create it, create and configure
// profiles.db and bring it to its schema at the same moment. Neither may
// give up on a database the other holds for a moment.
TEST(SharedDataDirectory, TwoCoresStartedTogetherOnANewDirectoryBothServe) {
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    const std::string data = dir.file("data");
    CoreSession first(with_data_dir(data));
    CoreSession second(with_data_dir(data));
    first.send(request("h", "core.health", "{}") + "\n");
    second.send(request("h", "core.health", "{}") + "\n");
    for (CoreSession* core : {&first, &second}) {
      const CoreRun run = core->finish();
      EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.err;
      EXPECT_EQ(run.err, "[core] starting (data-dir: " + data + ")\n") << "round " << round;
      EXPECT_EQ(run.out, kHealth + "\n") << "round " << round;
    }
  }
}

// Both cores unlock one profile at once (opening and migrating its new
// history.db and bookmarks.db together), then record the same visits and
// bookmarks side by side: each URL is one row counted by both, and each
// bookmark is added by one core and found as a duplicate by the other.
TEST(SharedDataDirectory, TwoCoresRecordingTheSameUrlsFileEachOnce) {
  constexpr int kRounds = 2;
  constexpr int kUrls = 50;
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    const std::string data = dir.file("data");
    std::string profile;
    {
      CoreSession maker(with_data_dir(data));
      profile = create_profile(maker, "Shared", "\"kek_b64\":\"" + kTestKey + "\"");
      ASSERT_EQ(maker.finish().status, 0);
    }
    const std::string pid = R"("profile_id":")" + profile + "\"";
    std::string batch =
        request("u", "profile.unlock", "{" + pid + R"(,"kek_b64":")" + kTestKey + "\"}") + "\n";
    for (int i = 0; i < kUrls; ++i) {
      const std::string url = "https://race.test/" + std::to_string(i);
      batch += request("v", "history.addVisit", "{" + pid + R"(,"url":")" + url + R"(","visited_at":)" +
                                                    std::to_string(1000 + i) + "}") + "\n";
      batch += request("b", "bookmark.add", "{" + pid + R"(,"url":")" + url + "\"}") + "\n";
    }

    CoreSession first(with_data_dir(data));
    CoreSession second(with_data_dir(data));
    first.send(batch);
    second.send(batch);
    std::map<int, std::string> visit_ids;
    std::map<int, std::vector<std::string>> bookmark_answers;
    for (CoreSession* core : {&first, &second}) {
      ASSERT_EQ(core->read_line(), R"({"id":"u","result":{"unlocked":true}})") << "round " << round;
      for (int i = 0; i < kUrls; ++i) {
        const std::string visit = core->read_line();
        const std::string visit_id = text_field(visit, "visit_id");
        ASSERT_EQ(visit_id.size(), 36u) << visit;
        // Both cores answer the one row's id.
        const auto [kept, first_answer] = visit_ids.emplace(i, visit_id);
        EXPECT_EQ(kept->second, visit_id) << i << (first_answer ? "" : " (second core)");
        bookmark_answers[i].push_back(core->read_line());
      }
    }
    for (int i = 0; i < kUrls; ++i) {
      const std::vector<std::string>& answers = bookmark_answers[i];
      const std::string id = text_field(answers[0], "bookmark_id");
      ASSERT_EQ(id.size(), 36u) << answers[0];
      EXPECT_EQ(text_field(answers[1], "bookmark_id"), id) << i;
      // Either core may have come first.
      std::vector<std::string> statuses = {text_field(answers[0], "status"),
                                           text_field(answers[1], "status")};
      std::sort(statuses.begin(), statuses.end());
      EXPECT_EQ(statuses, (std::vector<std::string>{"added", "duplicate"})) << i;
    }
    const std::string found =
        first.call(request("s", "history.search", "{" + pid + R"(,"query":"race.test","limit":1000})"));
    for (int i = 0; i < kUrls; ++i) {
      const std::string entry = R"("id":")" + visit_ids[i] + R"(","title":"","url":"https://race.test/)" +
                                std::to_string(i) + R"(","visit_count":2,"visited_at":)" +
                                std::to_string(1000 + i) + "}";
      EXPECT_NE(found.find(entry), std::string::npos) << i << ": " << found;
    }
    EXPECT_EQ(std::count(found.begin(), found.end(), '{'), 2 + kUrls) << found;
    EXPECT_EQ(first.finish().status, 0);
    EXPECT_EQ(second.finish().status, 0);
  }
}

}  // namespace
}  // namespace tessary::protocol
