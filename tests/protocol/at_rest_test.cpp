// Nothing a user entered reaches the disk unsealed: every file under the data
// directory (write-ahead logs included) is scanned while the core runs and
// after it has stopped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core_process.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// The secrets of the test, each unusual enough never to occur by chance.
const std::vector<std::string> kSecrets = {
    "Quixotic Zebra Passphrase 9431",   // passphrase
    "Marguerite's Hidden Profile",      // display name
    "https://confidential-host.example/very/private/path?q=needle",  // visited URL
    "confidential-host.example",        // its host
    "A Title Nobody Should Read",      // page title
    "https://bookmarked-secret.example/page",  // bookmarked URL
    "Bookmark Title Kept Sealed",
};

void expect_no_plaintext(const fs::path& dir, const char* when) {
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st;
    ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & (S_IRWXG | S_IRWXO), 0u) << entry.path() << " is readable by others";
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& secret : kSecrets)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << when << ": \"" << secret << "\" in " << entry.path();
  }
  EXPECT_GE(files, 3) << when;  // profiles.db, history.db, bookmarks.db at least
}

TEST(AtRest, UserDataIsSealedOnDisk) {
  TempDir dir;
  RunOptions options;
  options.args = {"--data-dir", (dir.path() / "data").string()};
  CoreSession core(options);
  std::string pid = create_profile(core, kSecrets[1], "\"passphrase\":\"" + kSecrets[0] + "\"");
  ASSERT_FALSE(pid.empty());
  for (int i = 0; i < 3; ++i) {
    std::string line = core.call(R"({"id":"2","method":"history.addVisit","params":{"profile_id":")" + pid +
                                 R"(","url":")" + kSecrets[2] + R"(","title":")" + kSecrets[4] + R"("}})");
    ASSERT_NE(line.find("visit_id"), std::string::npos) << line;
  }
  std::string added = core.call(R"({"id":"3","method":"bookmark.add","params":{"profile_id":")" + pid + R"(","url":")" +
                                kSecrets[5] + R"(","title":")" + kSecrets[6] + R"("}})");
  ASSERT_NE(added.find("\"added\""), std::string::npos) << added;
  // Reading back works, so the data is there, only sealed.
  std::string found = core.call(R"({"id":"4","method":"history.search","params":{"profile_id":")" + pid +
                                R"(","query":"nobody should"}})");
  ASSERT_NE(found.find(kSecrets[2]), std::string::npos) << found;

  expect_no_plaintext(dir.path() / "data", "while running");
  CoreRun run = core.finish();
  EXPECT_EQ(run.status, 0);
  expect_no_plaintext(dir.path() / "data", "after stopping");
}

}  // namespace
}  // namespace tessary::protocol
