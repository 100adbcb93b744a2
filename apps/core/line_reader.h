// Reads standard input line by line with its own buffer, so that read errors
// are seen and a line of any length is held whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary::core {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  enum class Status { Line, End, Failed };
  // On Line, `line` holds the bytes up to and including "\n" (the last line
  // may lack it) and stays valid until the next call. On Failed, `failure`
  // holds the operating system's error text.
  Status next(std::string_view& line, std::string& failure);

 private:
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;     // first byte of the next line
  std::size_t scanned_ = 0;   // bytes from start_ known to hold no "\n"
  bool at_end_ = false;
};

}  // namespace tessary::core
