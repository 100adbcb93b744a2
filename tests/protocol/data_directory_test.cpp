// A data directory that someone else has been at: links planted where the
// core keeps its files, files left read-only or owned by another user. The
// core never follows a link below the data directory and never hands out a
// session, or starts with a registry, that cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core_process.h"
#include "error_lines.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// The params member that carries kTestKey; every profile in these tests is created and unlocked
// with it.
const std::string kKeySecret = "\"kek_b64\":\"" + kTestKey + "\"";

// Reads the whole file as bytes; a missing file yields "" because the stream fails to open.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// lstat reports a link's own mode, not its target's. The mask keeps the permission, setuid, setgid
// and sticky bits. A missing path gives 0, so a missing target compares equal before and after.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Every request uses id "r", which all the expected response strings below assume.
std::string call(CoreSession& core, const std::string& method, const std::string& params) {
  return core.call(R"({"id":"r","method":")" + method + R"(","params":)" + params + "}");
}

std::string unlock(CoreSession& core, const std::string& id) {
  return call(core, "profile.unlock", R"({"profile_id":")" + id + "\"," + kKeySecret + "}");
}

std::string add_visit(CoreSession& core, const std::string& id) {
  return call(core, "history.addVisit", R"({"profile_id":")" + id + R"(","url":"https://a.test/"})");
}

// Builds the complete expected error line. correlation_id is "*" because CoreSession::call masks
// it, and diagnostics is spliced in as raw JSON.
std::string storage_failure(const std::string& message, const std::string& diagnostics) {
  return R"({"id":"r","error":{"code":"StorageFailure","message":")" + message +
         R"(","severity":"error","retryable":true,"recommended_action":"Check available disk )"
         R"(space and file permissions for the profile directory.","correlation_id":"*",)"
         R"("diagnostics":)" + diagnostics + "}}";
}

const std::string kLinkMessage = "A symbolic link was found in the data directory and was not followed.";

RunOptions with_data_dir(const fs::path& data, bool unprivileged = false) {
  RunOptions options;
  options.args = {"--data-dir", data.string()};
  options.unprivileged = unprivileged;
  return options;
}

// Creates `count` profiles with one visit each in `data`, and stops the core.
std::vector<std::string> stored_profiles(const fs::path& data, int count, bool unprivileged = false) {
  // The session is finished with status 0 before returning, so the core has closed its files
  // before the tests tamper with them.
  CoreSession core(with_data_dir(data, unprivileged));
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) {
    ids.push_back(create_profile(core, "P" + std::to_string(i), kKeySecret));
    EXPECT_NE(add_visit(core, ids.back()).find("visit_id"), std::string::npos);
  }
  EXPECT_EQ(core.finish().status, 0);
  return ids;
}

// --- symbolic links -------------------------------------------------------

enum class Target {
  // Nothing exists at this path, so the check afterwards is that the core did not create it.
  MissingOutside,   // a file outside the data directory that does not exist
  FileOutside,      // an existing 0644 file outside the data directory
  // The same relative file inside the second profile's folder.
  OtherProfile,     // the same file of another profile
  FolderOutside,    // an empty folder outside the data directory
};

struct LinkCase {
  const char* name;
  // A path relative to the profile folder, such as "history.db-wal". For "", the whole folder is
  // replaced by a link.
  const char* planted;  // below the profile's folder; "" is the folder itself
  Target target;
};

// Makes gtest print a case by its name.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PlantedLink : public ::testing::TestWithParam<LinkCase> {};

// Stores two profiles, replaces one path of the first with a link, and restarts the core. The
// unlock must fail naming that path relative to the data directory, and the second profile must
// keep working. Afterwards the link must still be there and its target unchanged.
TEST_P(PlantedLink, IsRefusedNamingTheFileAndLeavesItsTargetAlone) {
  const LinkCase& c = GetParam();
  TempDir dir;
  const fs::path data = dir.path() / "data";
  const fs::path outside = dir.path() / "outside";
  fs::create_directory(outside);
  std::vector<std::string> ids = stored_profiles(data, 2);
  ASSERT_EQ(ids.size(), 2u);
  const std::string& id = ids[0];

  // For example, "<id>/history.db", or just "<id>" when the folder itself is replaced.
  const std::string planted_name = std::string(c.planted).empty() ? id : id + "/" + c.planted;
  const fs::path planted = data / planted_name;
  fs::path target;
  switch (c.target) {
    case Target::MissingOutside: target = outside / "made.db"; break;
    case Target::FileOutside:
      target = outside / "someone-elses";
      std::ofstream(target) << "not a database";
      fs::permissions(target, fs::perms(0644));
      break;
    // Points at the second profile's own file of the same name, which stays a real file the core
    // owns.
    case Target::OtherProfile: target = data / ids[1] / c.planted; break;
    case Target::FolderOutside: target = outside; break;
  }
  // Snapshot of the target: "" for a missing file or a folder, and a mode of 0 when nothing
  // exists.
  const std::string before = fs::is_regular_file(target) ? read_file(target) : "";
  const unsigned mode_before = mode_of(target);
  // The profile folder still holds files, so it is moved aside instead of removed to free its path
  // for the link.
  if (c.target == Target::FolderOutside) {
    fs::rename(planted, dir.path() / "moved-away");
  } else {
    fs::remove(planted);
  }
  fs::create_symlink(target, planted);

  CoreSession core(with_data_dir(data));
  // The diagnostics must name the planted path exactly as planted_name spells it.
  EXPECT_EQ(unlock(core, id), storage_failure(kLinkMessage, R"({"file":")" + planted_name + "\"}"));
  // Once the unlock is refused, the profile must answer like one that was never unlocked.
  EXPECT_EQ(add_visit(core, id), locked_line("r")) << "no session for a profile whose files are refused";
  // The other profile is untouched and still works.
  EXPECT_EQ(unlock(core, ids[1]), R"({"id":"r","result":{"unlocked":true}})");
  EXPECT_NE(add_visit(core, ids[1]).find("visit_id"), std::string::npos);
  EXPECT_EQ(core.finish().status, 0);

  EXPECT_TRUE(fs::is_symlink(planted));
  switch (c.target) {
    case Target::MissingOutside: EXPECT_FALSE(fs::exists(target)); break;
    case Target::FileOutside:
      EXPECT_EQ(read_file(target), before);
      EXPECT_EQ(mode_of(target), mode_before);
      break;
    // The second profile's file keeps the 0600 mode the core gives its files.
    case Target::OtherProfile: EXPECT_EQ(mode_of(target), 0600u); break;
    // The core must create nothing in the outside folder the link points to.
    case Target::FolderOutside: EXPECT_TRUE(fs::is_empty(outside)); break;
  }
}

// The lambda turns each case's name into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedLink,
    ::testing::Values(LinkCase{"history_to_a_missing_outside_file", "history.db", Target::MissingOutside},
                      LinkCase{"history_to_a_readable_outside_file", "history.db", Target::FileOutside},
                      LinkCase{"bookmarks_to_another_profiles_file", "bookmarks.db", Target::OtherProfile},
                      LinkCase{"history_log_to_an_outside_file", "history.db-wal", Target::FileOutside},
                      LinkCase{"bookmarks_shared_memory_to_an_outside_file", "bookmarks.db-shm",
                               Target::FileOutside},
                      LinkCase{"history_journal_to_a_missing_outside_file", "history.db-journal",
                               Target::MissingOutside},
                      LinkCase{"profile_folder_to_an_outside_folder", "", Target::FolderOutside}),
    [](const auto& p) { return std::string(p.param.name); });

// Runs once with a dangling registry link and once with a link to an existing file. Either way the
// core must exit 1 without writing stdout, leave a missing target uncreated, and leave an existing
// one unchanged.
TEST(PlantedLink, ProfileRegistryLinkStopsStartUp) {
  for (const bool existing : {false, true}) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directory(data);
    const fs::path target = dir.path() / "elsewhere.db";
    if (existing) {
      std::ofstream(target) << "kept";
      fs::permissions(target, fs::perms(0644));
    }
    fs::create_symlink(target, data / "profiles.db");
    // One request line is sent; the empty stdout shows the core stopped before answering it.
    CoreRun run = run_core("[\"1\",\"core.health\"]\n", with_data_dir(data));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "[core] starting (data-dir: " + data.string() +
                           ")\n[core] failed to initialise: [StorageFailure] " + kLinkMessage +
                           "\n[core] diagnostics: {\"file\":\"profiles.db\"}\n");
    EXPECT_EQ(fs::exists(target), existing);
    if (existing) {
      EXPECT_EQ(read_file(target), "kept");
      EXPECT_EQ(mode_of(target), 0644u);
    }
  }
}

// --- files the core may not write ------------------------------------------

// A data directory of the unprivileged test user holding one stored profile,
// whose files the tests then spoil.
class UnwritableFiles : public ::testing::Test {
 protected:
  // Skips unless the test user can run the core. The whole temporary directory goes to that user,
  // so the unprivileged core can create the data files and they end up owned by it.
  void SetUp() override {
    if (std::string problem = unprivileged_core_problem(); !problem.empty()) {
      GTEST_SKIP() << "needs an unprivileged core: " << problem;
    }
    fs::create_directory(data_);
    give_to_test_user(dir_.str());
    // at(0) throws if stored_profiles returned no id.
    id_ = stored_profiles(data_, 1, true).at(0);
  }

  // Leaves the file to root, readable by everyone and writable by root only.
  static void give_to_root(const fs::path& file) {
    // The ASSERT can only return from this helper, not from the calling test.
    ASSERT_EQ(lchown(file.c_str(), 0, 0), 0);
    fs::permissions(file, fs::perms(0644));
  }

  TempDir dir_;
  const fs::path data_ = dir_.path() / "data";
  std::string id_;
};

TEST_F(UnwritableFiles, ReadOnlyHistoryIsMadeWritableBeforeTheSessionOpens) {
  // Read-only for the owner; the core must restore 0600 before it opens the session.
  fs::permissions(data_ / id_ / "history.db", fs::perms(0400));
  CoreSession core(with_data_dir(data_, true));
  EXPECT_EQ(unlock(core, id_), R"({"id":"r","result":{"unlocked":true}})");
  EXPECT_NE(add_visit(core, id_).find("visit_id"), std::string::npos);
  EXPECT_EQ(core.finish().status, 0);
  EXPECT_EQ(mode_of(data_ / id_ / "history.db"), 0600u);
}

TEST_F(UnwritableFiles, HistoryOfAnotherUserFailsTheUnlock) {
  // Only root can hand a file to root, so the test is skipped for any other user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a file of another user";
  const fs::path history = data_ / id_ / "history.db";
  give_to_root(history);
  CoreSession core(with_data_dir(data_, true));
  const std::string answer = unlock(core, id_);
  EXPECT_NE(answer.find(R"("code":"StorageFailure")"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("file":")" + id_ + "/history.db\""), std::string::npos) << answer;
  EXPECT_EQ(add_visit(core, id_), locked_line("r"));
  EXPECT_EQ(core.finish().status, 0);
  // The file of another user keeps the mode give_to_root set.
  EXPECT_EQ(mode_of(history), 0644u);
}

// Same as the history case, but for the registry at start-up: creating a new profile shows the
// registry is writable again.
TEST_F(UnwritableFiles, ReadOnlyRegistryIsMadeWritableAtStartUp) {
  fs::permissions(data_ / "profiles.db", fs::perms(0400));
  CoreSession core(with_data_dir(data_, true));
  EXPECT_FALSE(create_profile(core, "New", kKeySecret).empty());
  EXPECT_EQ(unlock(core, id_), R"({"id":"r","result":{"unlocked":true}})");
  EXPECT_EQ(core.finish().status, 0);
  EXPECT_EQ(mode_of(data_ / "profiles.db"), 0600u);
}

// A registry owned by root stops the unprivileged core before it answers anything. The expected
// stderr includes the operating system's own error text.
TEST_F(UnwritableFiles, RegistryOfAnotherUserStopsStartUp) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a file of another user";
  give_to_root(data_ / "profiles.db");
  CoreRun run = run_core("[\"1\",\"profile.list\"]\n", with_data_dir(data_, true));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "[core] starting (data-dir: " + data_.string() +
                         ")\n[core] failed to initialise: [StorageFailure] The database file could "
                         "not be opened.\n[core] diagnostics: {\"cause\":\"Operation not permitted (os error "
                         "1)\",\"file\":\"profiles.db\"}\n");
}

}  // namespace
}  // namespace tessary::protocol
