/*
 * Tests LineReader by feeding text through a pipe from a second thread. Each returned line keeps
 * its "\n" or "\r\n", a final line without one is still returned, and empty input gives no lines.
 */
#include "core/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace tessary::core {
namespace {

// Feeds `input` through a pipe and collects what the reader returns.
std::vector<std::string> read_all(const std::string& input) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // The writer runs in its own thread because the input can exceed what the pipe holds, and a
  // write from this thread would then block before the reader runs.
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(fds[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Closing the write end is what lets the reader report End.
    close(fds[1]);
  });
  std::vector<std::string> lines;
  LineReader reader(fds[0]);
  std::string_view line;
  std::string failure;
  while (reader.next(line, failure) == LineReader::Status::Line) {
    std::string copy(line);
    reader.wipe_line();
    // After wipe_line the view still points into the reader's buffer, which must now be all zero
    // bytes.
    EXPECT_EQ(line.find_first_not_of('\0'), std::string_view::npos) << "line not wiped";
    lines.push_back(std::move(copy));
  }
  writer.join();
  close(fds[0]);
  return lines;
}

TEST(LineReader, SplitsLinesOfAnyLength) {
  std::string long_line(200'000, 'x');
  auto lines = read_all("a\n\nb\r\n" + long_line + "\nlast");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "a\n");
  EXPECT_EQ(lines[1], "\n");
  EXPECT_EQ(lines[2], "b\r\n");
  EXPECT_EQ(lines[3], long_line + "\n");
  EXPECT_EQ(lines[4], "last");
  EXPECT_TRUE(read_all("").empty());
}

}  // namespace
}  // namespace tessary::core
