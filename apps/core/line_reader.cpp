#include "core/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessary::core {

LineReader::Status LineReader::next(std::string_view& line, std::string& failure) {
  constexpr std::size_t kChunk = 64 * 1024;
  for (;;) {
    const char* base = buffer_.data() + start_;
    std::size_t available = buffer_.size() - start_;
    if (const void* nl = std::memchr(base + scanned_, '\n', available - scanned_)) {
      std::size_t len = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
      line = std::string_view(base, len);
      start_ += len;
      scanned_ = 0;
      return Status::Line;
    }
    scanned_ = available;
    if (at_end_) {
      if (available == 0) return Status::End;
      line = std::string_view(base, available);
      start_ = buffer_.size();
      scanned_ = 0;
      return Status::Line;
    }
    // Drop consumed bytes before growing, then read more.
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    std::size_t old_size = buffer_.size();
    buffer_.resize(old_size + kChunk);
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.data() + old_size, kChunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      int err = errno;
      buffer_.resize(old_size);
      failure = std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
      return Status::Failed;
    }
    buffer_.resize(old_size + static_cast<std::size_t>(n));
    if (n == 0) at_end_ = true;
  }
}

}  // namespace tessary::core
