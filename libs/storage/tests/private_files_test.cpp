/*
 * Tests for the owner-only file and folder helpers: create_private_dir_all,
 * restrict_file_to_owner, make_file_private and Directory, which opens, creates and removes
 * entries by name under a resolved folder. Several tests run under different masks through
 * ScopedUmask, so the checked modes must come from the helpers and not from the mask. Links, plain
 * files or folders are planted where an entry is expected, to show that links are refused and
 * their targets keep their modes. link_mode reads modes with lstat, so the check itself never
 * follows a link.
 */
#include "storage/private_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

namespace tessary::storage {
namespace {

using testing::mode_of;
using testing::ScopedUmask;
using testing::TempDir;


TEST(CreatePrivateDirAll, CreatesEveryMissingLevelForTheOwnerOnly) {
  // The masks range from none to one that also strips owner write (0277); every level must still
  // come out 0700.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    TempDir temp;
    ScopedUmask umask_scope(mask);
    const auto leaf = temp.path() / "a" / "b" / "c";
    ASSERT_TRUE(create_private_dir_all(leaf.string()).ok());
    EXPECT_EQ(mode_of(temp.path() / "a"), 0700U) << "umask " << mask;
    EXPECT_EQ(mode_of(temp.path() / "a" / "b"), 0700U);
    EXPECT_EQ(mode_of(leaf), 0700U);
  }
}

TEST(CreatePrivateDirAll, AcceptsExistingDirectoriesAndLeavesTheirMode) {
  TempDir temp;
  const auto existing = temp.path() / "shared";
  ASSERT_EQ(::mkdir(existing.c_str(), 0755), 0);
  // The chmod sets exactly 0755 whatever the mask; the helper must accept this folder as it stands
  // and leave its mode.
  ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);
  ASSERT_TRUE(create_private_dir_all(existing.string()).ok());
  // A trailing slash is accepted, and only the new inner level is made 0700.
  ASSERT_TRUE(create_private_dir_all((existing / "inner/").string()).ok());
  EXPECT_EQ(mode_of(existing), 0755U);
  EXPECT_EQ(mode_of(existing / "inner"), 0700U);
  // An empty path is treated as success.
  EXPECT_TRUE(create_private_dir_all("").ok());
}

TEST(CreatePrivateDirAll, FailsWithTheSystemTextWhenAFileIsInTheWay) {
  TempDir temp;
  std::ofstream(temp.file("file")) << "x";
  // Both the file itself and a path below it fail, and the error text carries the system's "(os
  // error" suffix.
  for (const std::string& path : {temp.file("file"), temp.file("file") + "/below"}) {
    auto created = create_private_dir_all(path);
    ASSERT_FALSE(created.ok()) << path;
    EXPECT_NE(created.error().find("(os error "), std::string::npos) << created.error();
  }
}

TEST(RestrictFileToOwner, NarrowsAnExistingFileAndIgnoresAMissingOne) {
  TempDir temp;
  std::ofstream(temp.file("db")) << "x";
  ASSERT_EQ(::chmod(temp.file("db").c_str(), 0644), 0);
  ASSERT_TRUE(restrict_file_to_owner(temp.file("db")).ok());
  EXPECT_EQ(mode_of(temp.file("db")), 0600U);
  // A missing file counts as success rather than as an error.
  EXPECT_TRUE(restrict_file_to_owner(temp.file("missing")).ok());
}

// The mode bits of `path` itself, never of a link's target.
unsigned link_mode(const std::string& path) {
  struct stat info {};
  // Keeping 07777 rather than 0777, as mode_of does, lets a leftover set-user-ID bit show; a
  // failed lstat gives 0, which no expected mode equals.
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(MakeFilePrivate, CreatesNarrowsAndLeavesMissingCompanionsMissing) {
  TempDir temp;
  auto dir = Directory::open(temp.path().string());
  ASSERT_TRUE(dir.ok()) << dir.error().text;
  {
    ScopedUmask umask_scope(0277);  // would leave the new file read-only
    ASSERT_TRUE(make_file_private(*dir, "new.db", IfMissing::Create).ok());
  }
  EXPECT_EQ(mode_of(temp.file("new.db")), 0600U);
  // Each leftover mode, including read-only, write-only and set-user-ID 04600, must come out
  // exactly 0600.
  for (const mode_t left : {mode_t{0400}, mode_t{0200}, mode_t{0644}, mode_t{04600}}) {
    std::ofstream(temp.file("old.db")) << "x";
    ASSERT_EQ(::chmod(temp.file("old.db").c_str(), left), 0);
    ASSERT_TRUE(make_file_private(*dir, "old.db", IfMissing::Leave).ok()) << std::oct << left;
    EXPECT_EQ(link_mode(temp.file("old.db")), 0600U) << std::oct << left;
    ::unlink(temp.file("old.db").c_str());
  }
  // With IfMissing::Leave an absent companion is not created.
  ASSERT_TRUE(make_file_private(*dir, "missing-wal", IfMissing::Leave).ok());
  EXPECT_FALSE(std::filesystem::exists(temp.file("missing-wal")));
}

TEST(MakeFilePrivate, RefusesLinksAndLeavesTheirTargetsAlone) {
  TempDir temp;
  std::ofstream(temp.file("target")) << "x";
  ASSERT_EQ(::chmod(temp.file("target").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(temp.file("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(temp.file("target").c_str(), temp.file("to-file").c_str()), 0);
  // One link points at a real 0644 file, the other at a name that does not exist.
  ASSERT_EQ(::symlink(temp.file("nowhere").c_str(), temp.file("dangling").c_str()), 0);
  auto dir = Directory::open(temp.path().string());
  ASSERT_TRUE(dir.ok());
  // Both links fail under either IfMissing choice with symbolic_link set; afterwards the target
  // keeps 0644 and the dangling link's target is still absent.
  for (const char* name : {"to-file", "dangling"}) {
    for (const IfMissing if_missing : {IfMissing::Create, IfMissing::Leave}) {
      auto made = make_file_private(*dir, name, if_missing);
      ASSERT_FALSE(made.ok()) << name;
      EXPECT_TRUE(made.error().symbolic_link) << name;
    }
  }
  EXPECT_EQ(link_mode(temp.file("target")), 0644U);
  EXPECT_FALSE(std::filesystem::exists(temp.file("nowhere")));

  // A folder in place of a file fails too, but not as a link, and its mode stays 0755.
  auto folder = make_file_private(*dir, "folder", IfMissing::Create);
  ASSERT_FALSE(folder.ok());
  EXPECT_FALSE(folder.error().symbolic_link);
  EXPECT_EQ(mode_of(temp.file("folder")), 0755U);
}

TEST(Directory, SubfoldersAreMadePrivateAndNeverReachedThroughALink) {
  TempDir temp;
  ASSERT_EQ(::mkdir(temp.file("elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(temp.file("elsewhere").c_str(), temp.file("linked").c_str()), 0);
  std::ofstream(temp.file("plain-file")) << "x";
  // The data directory itself may be reached through a link: that is the
  // user's choice, and its path comes out resolved.
  auto dir = Directory::open(temp.file("linked"));
  ASSERT_TRUE(dir.ok());
  // The linked top path is resolved, so path() is the canonical target, and a top Directory has an
  // empty label.
  EXPECT_EQ(dir->path(), std::filesystem::canonical(temp.file("elsewhere")).string());
  EXPECT_EQ(dir->label(), "");

  auto top = Directory::open(temp.path().string());
  ASSERT_TRUE(top.ok());
  {
    ScopedUmask umask_scope(077);
    auto made = top->make_private_subdir("profile");
    ASSERT_TRUE(made.ok());
    // A subfolder's label is its name plus a slash, and path_of joins the resolved parent path,
    // the subfolder name and the file name.
    EXPECT_EQ(made->label(), "profile/");
    EXPECT_EQ(made->path_of("history.db"),
              std::filesystem::canonical(temp.path()).string() + "/profile/history.db");
  }
  EXPECT_EQ(mode_of(temp.file("profile")), 0700U);

  // Both member functions face the same three names: a link to a folder (flagged symbolic_link), a
  // plain file (not flagged) and a name going up with "..", which fails either way.
  for (auto open : {&Directory::make_private_subdir, &Directory::open_subdir}) {
    auto linked = ((*top).*open)("linked");
    ASSERT_FALSE(linked.ok());
    EXPECT_TRUE(linked.error().symbolic_link);
    auto file = ((*top).*open)("plain-file");
    ASSERT_FALSE(file.ok());
    EXPECT_FALSE(file.error().symbolic_link);
    EXPECT_FALSE(((*top).*open)("../escape").ok());
  }
  // The linked folder keeps 0755, so no mode was changed through the link.
  EXPECT_EQ(mode_of(temp.file("elsewhere")), 0755U);
}

TEST(Directory, RemovesLinksAndEmptyFoldersButNothingThroughThem) {
  TempDir temp;
  ASSERT_EQ(::mkdir(temp.file("elsewhere").c_str(), 0700), 0);
  std::ofstream(temp.file("elsewhere/kept")) << "x";
  ASSERT_EQ(::symlink(temp.file("elsewhere").c_str(), temp.file("linked").c_str()), 0);
  ASSERT_EQ(::symlink(temp.file("elsewhere/kept").c_str(), temp.file("file-link").c_str()), 0);
  ASSERT_EQ(::mkdir(temp.file("empty").c_str(), 0700), 0);
  auto dir = Directory::open(temp.path().string());
  ASSERT_TRUE(dir.ok());
  // remove_subdir leaves a link and a non-empty folder in place and removes an empty folder;
  // remove_file removes the file link itself while its target stays.
  dir->remove_subdir("linked");
  dir->remove_subdir("elsewhere");  // not empty: stays
  dir->remove_subdir("empty");
  dir->remove_file("file-link");
  EXPECT_TRUE(std::filesystem::is_symlink(temp.file("linked")));
  EXPECT_TRUE(std::filesystem::exists(temp.file("elsewhere/kept")));
  EXPECT_FALSE(std::filesystem::exists(temp.file("empty")));
  EXPECT_FALSE(std::filesystem::is_symlink(temp.file("file-link")));
}

TEST(RestrictFileToOwner, NeverChangesTheModeThroughALink) {
  TempDir temp;
  std::ofstream(temp.file("target")) << "x";
  ASSERT_EQ(::chmod(temp.file("target").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(temp.file("target").c_str(), temp.file("db").c_str()), 0);
  // Given a link, the call fails and the target keeps 0644.
  EXPECT_FALSE(restrict_file_to_owner(temp.file("db")).ok());
  EXPECT_EQ(mode_of(temp.file("target")), 0644U);
}

}  // namespace
}  // namespace tessary::storage
