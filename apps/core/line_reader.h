// Reads standard input line by line with its own buffer, so that read errors
// are seen and a line of any length is held whole. Request lines may carry
// secrets (passphrases, raw keys): every byte the reader lets go of is wiped
// first, and the caller wipes each line once it has been answered.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessary::core {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  enum class Status { Line, End, Failed };
  // On Line, `line` holds the bytes up to and including "\n" (the last line
  // may lack it) and stays valid until the next call. On Failed, `failure`
  // holds the operating system's error text.
  Status next(std::string_view& line, std::string& failure);
  // Overwrites the bytes of the line that `next` returned last.
  void wipe_line();

 private:
  // Room for `extra` more bytes after size_, keeping the unread bytes.
  void make_room(std::size_t extra);

  int fd_;
  std::vector<char> buffer_;
  std::size_t size_ = 0;      // bytes of buffer_ in use
  std::size_t start_ = 0;     // first byte of the next line
  std::size_t scanned_ = 0;   // bytes from start_ known to hold no "\n"
  std::size_t line_start_ = 0, line_size_ = 0;  // the line returned last
  bool at_end_ = false;
};

}  // namespace tessary::core
