// Start-up: the command line, the first log line, the data directory and the
// ways the process ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "core_process.h"
#include "test_support/temp_dir.h"

namespace tessary::protocol {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;

// One command line for the parameterised start-up test and what it should produce; `name` also
// names the generated test, so each must be unique and contain only letters, digits and
// underscores.
struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  std::string shown;     // what the start-up line shows as the data directory
  std::string created;   // directory expected inside the working directory, or ""
  // Appended verbatim after the start-up line, one "[core] ignoring argument" line per ignored
  // argument in command-line order; left empty by cases that pass only data-directory options.
  std::string ignored = "";  // the log lines naming ignored arguments
};

class CommandLine : public ::testing::TestWithParam<ArgsCase> {};

// The core reads an empty standard input, so it starts, logs and exits without answering anything,
// leaving only its log and the directories it made to check.
TEST_P(CommandLine, ChoosesTheDataDirectory) {
  const ArgsCase& c = GetParam();
  TempDir cwd;
  RunOptions options;
  options.args = c.args;
  // Running inside a fresh temporary directory makes relative data directories such as "a/b/c"
  // land where the test can list them.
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
    // Only the named leaf is checked for mode 0700; intermediate directories such as "a" and "a/b"
    // are only required to exist.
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

// A failed start-up writes the error's code and message on one line, which a
// caller may read as it is, then its diagnostics on the next, as a response
// would hold them: which file, and the cause the system or SQLite gave.
TEST(Startup, FailureNamesTheFileAndTheCause) {
  // `plant` prepares the temporary folder before the core starts; `data_dir` is joined to that
  // folder, and `failure` and `diagnostics` are the two log lines expected after the start-up
  // line.
  struct Case {
    const char* name;
    std::function<void(const fs::path& data)> plant;
    std::string data_dir;  // below the temporary folder
    std::string failure;
    std::string diagnostics;
  } cases[] = {
      {"folder under a file", [](const fs::path& top) { std::ofstream(top / "file") << "x"; }, "file/sub",
       "[StorageFailure] The Tessary data directory could not be created.",
       R"j({"cause":"Not a directory (os error 20)"})j"},
      {"damaged registry",
       [](const fs::path& top) {
         fs::create_directory(top / "data");
         // 4096 bytes of 'x' give a file that exists but is not a database; the expected failure
         // is reported at the write-ahead logging step.
         std::ofstream(top / "data" / "profiles.db") << std::string(4096, 'x');
       },
       "data", "[StorageFailure] Write-ahead logging could not be enabled.",
       R"({"cause":"file is not a database","file":"profiles.db"})"},
      {"registry that is a folder", [](const fs::path& top) { fs::create_directories(top / "data" / "profiles.db"); },
       "data", "[StorageFailure] The database file could not be opened.",
       R"({"cause":"not a regular file","file":"profiles.db"})"},
      {"link in place of the registry",
       [](const fs::path& top) {
         fs::create_directory(top / "data");
         // The link's target is never created, so the expected message says the link was refused
         // rather than followed.
         fs::create_symlink(top / "elsewhere.db", top / "data" / "profiles.db");
       },
       "data", "[StorageFailure] A symbolic link was found in the data directory and was not followed.",
       R"({"file":"profiles.db"})"},
  };
  // Each case gets its own temporary folder, removed when the iteration ends, so no planted file
  // reaches the next case.
  for (const Case& c : cases) {
    TempDir dir;
    c.plant(dir.path());
    RunOptions options;
    // An absolute path, so the start-up line must show exactly options.args[1].
    options.args = {"--data-dir", (dir.path() / c.data_dir).string()};
    // A request is sent, yet standard output must stay empty: initialisation fails before any
    // request is served, and the exit status is 1.
    CoreRun run = run_core("[\"1\",\"core.health\"]\n", options);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, "[core] starting (data-dir: " + options.args[1] + ")\n[core] failed to initialise: " +
                           c.failure + "\n[core] diagnostics: " + c.diagnostics + "\n")
        << c.name;
  }
}

// TMPDIR names a directory that does not exist; the core must still answer the one request with
// exactly one line.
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
  // A closed standard input behaves like immediate end of input: exit status 0 and only the
  // start-up line.
  CoreRun run = run_core("", closed_in);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");

  // A standard output closed from the start is /dev/null: the core serves on.
  RunOptions closed_out;
  closed_out.close_stdout = true;
  // Two requests are sent into a closed output; neither their answers nor any write error may show
  // up in the log or change the exit status.
  run = run_core("[\"1\",\"core.health\"]\n[\"2\",\"core.health\"]\n", closed_out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "[core] starting (data-dir: <none>)\n");
}

TEST(Startup, ArgumentsMustBeUtf8) {
  RunOptions options;
  // Byte 0xff cannot occur in UTF-8, so the core refuses before writing its start-up line; only a
  // nonzero status is required, not a particular code.
  options.args = {"--data-dir", "bad\xff"};
  CoreRun run = run_core("", options);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err.find("[core] starting"), std::string::npos);
  EXPECT_NE(run.err.find("not valid UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace tessary::protocol
