// The core under the limits a user or a hostile parent can set: the file-size
// limit, the open-file limit, and a crash that would write a core file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core_process.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

const std::string kKeySecret = "\"kek_b64\":\"" + kTestKey + "\"";

std::string call(CoreSession& core, const std::string& method, const std::string& params) {
  return core.call(R"({"id":"r","method":")" + method + R"(","params":)" + params + "}");
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// Past the file-size limit a write fails: the request that made it answers
// StorageFailure, the core goes on, and every visit it acknowledged is kept.
TEST(FileSizeLimit, AWriteBeyondItFailsTheRequestAndKeepsWhatWasAcknowledged) {
  TempDir dir;
  RunOptions options;
  options.args = {"--data-dir", (dir.path() / "data").string()};
  RunOptions limited = options;
  limited.limits = {{RLIMIT_FSIZE, 512 * 1024}};
  const std::string title(16 * 1024, 't');

  std::string id;
  int acknowledged = 0;
  {
    CoreSession core(limited);
    id = create_profile(core, "Limited", kKeySecret);
    ASSERT_FALSE(id.empty());
    std::string refused;
    for (int i = 0; i < 200 && refused.empty(); ++i) {
      std::string answer = call(core, "history.addVisit",
                                R"({"profile_id":")" + id + R"(","url":"https://big.test/)" +
                                    std::to_string(i) + R"(","title":")" + title + "\"}");
      if (answer.find("visit_id") != std::string::npos) {
        ++acknowledged;
      } else {
        refused = answer;
      }
    }
    ASSERT_FALSE(refused.empty()) << "the limit was never reached";
    EXPECT_NE(refused.find(R"("code":"StorageFailure")"), std::string::npos) << refused;
    // The core is still there and still has every acknowledged visit.
    std::string found = call(core, "history.search", R"({"profile_id":")" + id + R"(","query":"big.test","limit":1000})");
    EXPECT_EQ(count_of(found, "https://big.test/"), static_cast<std::size_t>(acknowledged));
    CoreRun run = core.finish();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.signal, 0);
  }
  ASSERT_GT(acknowledged, 0);
  CoreSession core(options);
  ASSERT_EQ(call(core, "profile.unlock", R"({"profile_id":")" + id + "\"," + kKeySecret + "}"),
            R"({"id":"r","result":{"unlocked":true}})");
  std::string found = call(core, "history.search", R"({"profile_id":")" + id + R"(","query":"big.test","limit":1000})");
  EXPECT_EQ(count_of(found, "https://big.test/"), static_cast<std::size_t>(acknowledged));
}

// A profile.create that cannot open the new profile's stores leaves nothing
// behind: not listed, no folder, and the registry holds no row of it. Each
// open-file limit from a few descriptors up is tried until creation works,
// so the failure is met at whatever step the limit bites.
TEST(OpenFileLimit, AFailedCreateLeavesNoProfileBehind) {
  static const std::regex failed_create(R"(^\{"id":"c","error":\{"code":"StorageFailure")");
  int failures = 0;
  bool created = false;
  for (rlim_t files = 4; files <= 64 && !created; ++files) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    RunOptions options;
    options.args = {"--data-dir", data.string()};
    options.limits = {{RLIMIT_NOFILE, files}};
    CoreRun run = run_core(R"(["c","profile.create",{"display_name":"Half",)" + kKeySecret + "}]\n" +
                               R"(["l","profile.list"])" + "\n",
                           options);
    if (run.status != 0) continue;  // too few descriptors to start at all
    std::vector<std::string> lines = lines_of(mask_ids(run.out));
    ASSERT_EQ(lines.size(), 2u) << run.out;
    if (lines[0].find("profile_id") != std::string::npos) {
      created = true;
      break;
    }
    ++failures;
    EXPECT_TRUE(std::regex_search(lines[0], failed_create)) << lines[0];
    EXPECT_EQ(lines[1], R"({"id":"l","result":{"profiles":[]}})") << "limit " << files;
    for (const auto& entry : fs::directory_iterator(data)) {
      EXPECT_EQ(entry.path().filename().string().rfind("profiles.db", 0), 0u)
          << "left behind at limit " << files << ": " << entry.path();
    }
    // The registry is consistent on disk too: a later run lists nothing.
    RunOptions unlimited;
    unlimited.args = options.args;
    CoreRun later = run_core(R"(["l","profile.list"])" "\n", unlimited);
    EXPECT_EQ(later.out, "{\"id\":\"l\",\"result\":{\"profiles\":[]}}\n");
  }
  EXPECT_TRUE(created) << "no limit up to 64 descriptors let a profile be created";
  EXPECT_GT(failures, 0) << "no limit made the creation fail";
}

// The process holds keys and decrypted history: whatever ends it, no core
// file is written, and (being not dumpable) its /proc entries belong to root.
TEST(CoreDumps, AreOffWhateverTheLimitAllows) {
  TempDir dir;
  give_to_test_user(dir.str());
  RunOptions options;
  options.cwd = dir.str();
  options.limits = {{RLIMIT_CORE, RLIM_INFINITY}};
  options.unprivileged = unprivileged_core_problem().empty();
  CoreSession core(options);
  ASSERT_NE(core.call(R"(["1","core.health"])").find("\"ok\":true"), std::string::npos);

  std::ifstream limits("/proc/" + std::to_string(core.pid()) + "/limits");
  std::string line;
  bool seen = false;
  while (std::getline(limits, line)) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    seen = true;
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(size\s+0\s+0\s)"))) << line;
  }
  EXPECT_TRUE(seen);
  if (options.unprivileged && geteuid() == 0) {
    struct stat st {};
    ASSERT_EQ(stat(("/proc/" + std::to_string(core.pid()) + "/status").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << "a dumpable process's /proc entries belong to its own user";
  }

  CoreRun run = core.kill_with(SIGQUIT);  // ends the process with a core dump by default
  EXPECT_EQ(run.signal, SIGQUIT);
  EXPECT_FALSE(run.core_dumped);
  for (const auto& entry : fs::directory_iterator(dir.path())) ADD_FAILURE() << "left " << entry.path();
}

}  // namespace
}  // namespace tessary::protocol
