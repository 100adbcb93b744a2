// Nothing a user entered may reach the disk unsealed: neither while the
// stores are open (the write-ahead logs included) nor after they are closed.
// The directories and files the core creates are its owner's only.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "history/bookmark_store.h"
#include "history/history_store.h"
#include "profiles/profile_registry.h"
#include "storage/open_database.h"
#include "storage/private_files.h"
#include "test_support/temp_dir.h"
#include "vault/kdf.h"

namespace tessary {
namespace {

namespace fs = std::filesystem;

// What the user typed, each distinctive enough never to turn up by chance.
const std::string kPassphrase = "passphrase-Quokka-7781";
const std::string kDisplayName = "Display name J\xc3\xb6rmungandr-4417";
const std::string kVisitUrl = "https://private-host-5512.example/inbox?thread=secret-9931";
const std::string kVisitHost = "private-host-5512.example";
const std::string kVisitTitle = "Visit title Zebrafish-6620";
const std::string kLaterTitle = "Later title Narwhal-1044";
const std::string kBookmarkUrl = "https://bookmarked-3390.example/path/to/page";
const std::string kBookmarkTitle = "Bookmark title Axolotl-2288";
const std::string kTag = "tag-Pangolin-5150";
// The labels of the default containers (their ids, in lower case, are
// stored in the clear by design).
const std::vector<std::string> kContainerLabels = {"Default", "Banking", "Social",
                                                   "Work",    "Shopping", "Research"};

std::vector<std::string> needles() {
  std::vector<std::string> all = {kPassphrase, kDisplayName, "J\xc3\xb6rmungandr", kVisitUrl,
                                  kVisitHost,  kVisitTitle,  kLaterTitle,          kBookmarkUrl,
                                  kBookmarkTitle, kTag,      "secret-9931"};
  all.insert(all.end(), kContainerLabels.begin(), kContainerLabels.end());
  return all;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Scans every file below `root`; answers the files it looked at.
std::vector<fs::path> expect_nothing_in_clear(const fs::path& root, const char* when) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_directory()) {
      EXPECT_EQ(mode_of(entry.path()), 0700U) << when << ": " << entry.path();
      continue;
    }
    files.push_back(entry.path());
    EXPECT_EQ(mode_of(entry.path()), 0600U) << when << ": " << entry.path();
    const std::string bytes = read_file(entry.path());
    for (const std::string& needle : needles()) {
      EXPECT_EQ(bytes.find(needle), std::string::npos)
          << when << ": \"" << needle << "\" in " << entry.path();
    }
  }
  return files;
}

bool has_file_ending(const std::vector<fs::path>& files, const std::string& suffix) {
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return true;
    }
  }
  return false;
}

storage::Connection open_file(const fs::path& path) {
  auto db = storage::open_database_file(path.string());
  if (!db.ok()) {
    ADD_FAILURE() << db.error().message;
    std::abort();
  }
  return std::move(db).value();
}

TEST(AtRest, NoUserEnteredTextReachesTheDataDirectoryUnsealed) {
  testing::ScopedUmask widest(0);  // nothing may rely on the caller's umask
  testing::TempDir temp;
  const fs::path data_dir = temp.path() / "data" / "tessary";

  {
    // Start-up: the data directory and profiles.db.
    ASSERT_TRUE(storage::create_private_dir_all(data_dir.string()).ok());
    auto registry = profiles::ProfileRegistry::open(open_file(data_dir / "profiles.db"),
                                                    data_dir.string(), vault::floor_kdf_params());
    ASSERT_TRUE(registry.ok());
    auto created = registry->create(kDisplayName, profiles::ProfileType::Hardened,
                                    profiles::ProfileSecret::passphrase(kPassphrase));
    ASSERT_TRUE(created.ok()) << created.error().message;

    // The profile's session: its directory and its two stores.
    const fs::path profile_dir = data_dir / created->profile_id;
    ASSERT_TRUE(storage::create_private_dir_all(profile_dir.string()).ok());
    storage::Connection history_db = open_file(profile_dir / "history.db");
    storage::Connection bookmarks_db = open_file(profile_dir / "bookmarks.db");
    ASSERT_TRUE(history::migrate_history(history_db).ok());
    ASSERT_TRUE(history::migrate_bookmarks(bookmarks_db).ok());

    {
      const auto reader = created->unlocked->read_keyring();
      const vault::UnlockedKeyring& keyring = *reader.keyring();
      ASSERT_TRUE(history::record_visit(history_db, keyring, kVisitUrl, kVisitTitle, 100, true).ok());
      ASSERT_TRUE(history::record_visit(history_db, keyring, kVisitUrl, kLaterTitle, 200, true).ok());
      ASSERT_TRUE(history::add_bookmark(bookmarks_db, keyring, kBookmarkUrl, kBookmarkTitle,
                                        {kTag}, std::nullopt, 300).ok());
      auto found = history::search_history(history_db, keyring, "zebrafish", 10);
      ASSERT_TRUE(found.ok());
      ASSERT_EQ(found->size(), 1U);
    }
    auto listed = registry->list();
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ((*listed)[0].display_name, kDisplayName);

    // While everything is open: the write-ahead logs hold the new pages.
    const auto files = expect_nothing_in_clear(temp.path(), "while open");
    EXPECT_TRUE(has_file_ending(files, "profiles.db-wal"));
    EXPECT_TRUE(has_file_ending(files, "history.db-wal"));
    EXPECT_TRUE(has_file_ending(files, "bookmarks.db-shm"));
  }

  // After the stores are closed (the logs checkpointed into the databases).
  const auto files = expect_nothing_in_clear(temp.path(), "after close");
  EXPECT_TRUE(has_file_ending(files, "history.db"));
  EXPECT_TRUE(has_file_ending(files, "bookmarks.db"));
  // The sealed rows are really there: the profile unlocks again and its
  // history is found.
  auto registry = profiles::ProfileRegistry::open(open_file(data_dir / "profiles.db"),
                                                  data_dir.string(), vault::floor_kdf_params());
  ASSERT_TRUE(registry.ok());
  auto listed = registry->list();
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1U);
  auto unlocked = registry->unlock((*listed)[0].profile_id,
                                   profiles::ProfileSecret::passphrase(kPassphrase));
  ASSERT_TRUE(unlocked.ok());
  storage::Connection history_db = open_file(data_dir / (*listed)[0].profile_id / "history.db");
  ASSERT_TRUE(history::migrate_history(history_db).ok());
  const auto reader = (*unlocked)->read_keyring();
  auto found = history::search_history(history_db, *reader.keyring(), "PRIVATE-HOST", 10);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1U);
  EXPECT_EQ((*found)[0].url, kVisitUrl);
  EXPECT_EQ((*found)[0].title, kVisitTitle);
  EXPECT_EQ((*found)[0].visit_count, 2);
}

}  // namespace
}  // namespace tessary
