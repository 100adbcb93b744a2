// Start-up: the command line, the first log line, the data directory and the
// ways the process ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core_process.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  std::string shown;     // what the start-up line shows as the data directory
  std::string created;   // directory expected inside the working directory, or ""
  std::string ignored = "";  // the log lines naming ignored arguments
};

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLine, ChoosesTheDataDirectory) {
  const ArgsCase& c = GetParam();
  TempDir cwd;
  RunOptions options;
  options.args = c.args;
  options.cwd = cwd.str();
  CoreRun run = run_core("", options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "[core] starting (data-dir: " + c.shown + ")\n" + c.ignored);
  std::vector<std::string> dirs;
  for (const auto& e : fs::recursive_directory_iterator(cwd.path()))
    if (e.is_directory()) dirs.push_back(fs::relative(e.path(), cwd.path()).string());
  if (c.created.empty()) {
    EXPECT_TRUE(dirs.empty());
  } else {
    EXPECT_TRUE(fs::is_directory(cwd.path() / c.created));
    EXPECT_EQ(testing::mode_of(cwd.path() / c.created), 0700u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        ArgsCase{"none", {}, "<none>", ""},
        ArgsCase{"one", {"--data-dir", "a/b/c"}, "a/b/c", "a/b/c"},
        ArgsCase{"later_wins", {"--data-dir", "first", "--data-dir", "second"}, "second", "second"},
        ArgsCase{"trailing_option_clears", {"--data-dir", "x", "--data-dir"}, "<none>", ""},
        ArgsCase{"option_as_value", {"--data-dir", "--data-dir"}, "--data-dir", "--data-dir"},
        ArgsCase{"dash_value", {"--data-dir", "-v"}, "-v", "-v"},
        ArgsCase{"equals_form", {"--data-dir=x/y"}, "x/y", "x/y"},
        ArgsCase{"equals_form_then_option", {"--data-dir=first", "--data-dir", "second"}, "second", "second"},
        ArgsCase{"option_then_equals_form", {"--data-dir", "first", "--data-dir=second"}, "second", "second"},
        ArgsCase{"equals_form_as_value", {"--data-dir", "--data-dir=x"}, "--data-dir=x", "--data-dir=x"},
        ArgsCase{"equals_form_empty", {"--data-dir="}, "", ""},
        ArgsCase{"others_ignored", {"--verbose", "run", "--data-dir", "d", "extra"}, "d", "d",
                 "[core] ignoring argument: \"--verbose\"\n[core] ignoring argument: \"run\"\n"
                 "[core] ignoring argument: \"extra\"\n"},
        ArgsCase{"misspelt_option", {"--data-dirs=x", "--datadir", "x"}, "<none>", "",
                 "[core] ignoring argument: \"--data-dirs=x\"\n[core] ignoring argument: \"--datadir\"\n"
                 "[core] ignoring argument: \"x\"\n"},
        // An ignored argument is shown on one line, without user
        // information, with what does not print escaped, and cut when long.
        ArgsCase{"ignored_shown_safely",
                 {"a\nb\x1b[2J\"\t\xE2\x80\xAEz", "--proxy=https://u:S3CRET@h/", std::string(300, 'w'), ""},
                 "<none>", "",
                 "[core] ignoring argument: \"a\\nb\\u{1b}[2J\\\"\\t\\u{202e}z\"\n"
                 "[core] ignoring argument: \"--proxy=https://h/\"\n"
                 "[core] ignoring argument: \"" + std::string(256, 'w') + "\" and 44 more bytes\n"
                 "[core] ignoring argument: \"\"\n"},
        ArgsCase{"ignored_without_password_holding_slashes", {"--proxy=https://u:S3/C#RET@h/"}, "<none>", "",
                 "[core] ignoring argument: \"--proxy=https://h/\"\n"},
        ArgsCase{"empty_value_creates_nothing", {"--data-dir", ""}, "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Startup, UncreatableDataDirectoryFails) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  RunOptions options;
  options.args = {"--data-dir", (dir.path() / "file" / "sub").string()};
  CoreRun run = run_core("[\"1\",\"core.health\"]\n", options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "[core] starting (data-dir: " + options.args[1] +
                         ")\n[core] failed to initialise: [StorageFailure] The Tessary data "
                         "directory could not be created.\n");
}

TEST(Startup, MissingTmpdirDoesNotMatter) {
  RunOptions options;
  options.env = {{"TMPDIR", "/nonexistent/tessary"}};
  CoreRun run = run_core("[\"1\",\"core.health\"]\n", options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_of(run.out).size(), 1u);
}

TEST(Startup, ClosedStandardDescriptors) {
  RunOptions closed_in;
  closed_in.close_stdin = true;
  CoreRun run = run_core("", closed_in);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");

  // A standard output closed from the start is /dev/null: the core serves on.
  RunOptions closed_out;
  closed_out.close_stdout = true;
  run = run_core("[\"1\",\"core.health\"]\n[\"2\",\"core.health\"]\n", closed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");
}

TEST(Startup, ArgumentsMustBeUtf8) {
  RunOptions options;
  options.args = {"--data-dir", "bad\xff"};
  CoreRun run = run_core("", options);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err.find("[core] starting"), std::string::npos);
  EXPECT_NE(run.err.find("not valid UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace tessary::protocol
