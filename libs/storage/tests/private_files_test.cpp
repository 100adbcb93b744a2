#include "storage/private_files.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

namespace tessary::storage {
namespace {

using testing::mode_of;
using testing::ScopedUmask;
using testing::TempDir;


TEST(CreatePrivateDirAll, CreatesEveryMissingLevelForTheOwnerOnly) {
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
  ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);
  ASSERT_TRUE(create_private_dir_all(existing.string()).ok());
  ASSERT_TRUE(create_private_dir_all((existing / "inner/").string()).ok());
  EXPECT_EQ(mode_of(existing), 0755U);
  EXPECT_EQ(mode_of(existing / "inner"), 0700U);
  EXPECT_TRUE(create_private_dir_all("").ok());
}

TEST(CreatePrivateDirAll, FailsWithTheSystemTextWhenAFileIsInTheWay) {
  TempDir temp;
  std::ofstream(temp.file("file")) << "x";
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
  EXPECT_TRUE(restrict_file_to_owner(temp.file("missing")).ok());
}

}  // namespace
}  // namespace tessary::storage
