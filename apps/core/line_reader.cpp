/*
 * Implements LineReader. next looks for a newline from start_, skipping the scanned_ bytes already
 * checked, and reads from fd_ only when no whole line is buffered. make_room slides the unread
 * bytes to the front and grows the buffer by copying, wiping every byte it leaves behind. A
 * returned line's bytes stay in the buffer until wipe_line or a later slide overwrites them, and
 * the destructor wipes the whole block.
 */
#include "core/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/wipe.h"

namespace tessary::core {
namespace {
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

LineReader::~LineReader() { wipe_memory(buffer_.data(), buffer_.size()); }

void LineReader::wipe_line() {
  wipe_memory(buffer_.data() + line_start_, line_size_);
  line_size_ = 0;
}

// Example: with a 100-byte buffer, size_ 100 and start_ 60, the 40 unread bytes move to 0..40,
// bytes 40..100 are wiped and size_ becomes 40. Only if fewer than `extra` bytes are then free
// does the buffer grow.
void LineReader::make_room(std::size_t extra) {
  std::size_t unread = size_ - start_;
  if (start_ > 0) {
    // Slide the unread bytes to the front and clear what they leave behind.
    if (unread > 0) std::memmove(buffer_.data(), buffer_.data() + start_, unread);
    wipe_memory(buffer_.data() + unread, size_ - unread);
    // The last line's bytes have just been overwritten or wiped, so a later wipe_line is made to
    // do nothing.
    line_start_ = 0;
    line_size_ = 0;
    start_ = 0;
    size_ = unread;
  }
  if (buffer_.size() - size_ >= extra) return;
  // Grow by hand so that the old block is wiped before it is freed.
  std::vector<char> bigger(std::max(buffer_.size() * 2, size_ + extra));
  if (size_ > 0) std::memcpy(bigger.data(), buffer_.data(), size_);
  wipe_memory(buffer_.data(), buffer_.size());
  buffer_.swap(bigger);
}

LineReader::Status LineReader::next(std::string_view& line, std::string& failure) {
  for (;;) {
    const char* base = buffer_.data() + start_;
    std::size_t available = size_ - start_;
    const void* nl = available > scanned_
                         ? std::memchr(base + scanned_, '\n', available - scanned_)
                         : nullptr;
    // At end of input, bytes with no newline are still given out as a last line, so End comes only
    // once the buffer is empty.
    if (nl != nullptr || (at_end_ && available > 0)) {
      std::size_t len = nl != nullptr
                            ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1
                            : available;
      line = std::string_view(base, len);
      line_start_ = start_;
      line_size_ = len;
      start_ += len;
      scanned_ = 0;
      return Status::Line;
    }
    // The next pass, after a read, searches only the bytes that read added.
    scanned_ = available;
    if (at_end_) return Status::End;
    make_room(kChunk);
    ssize_t n;
    do {
      // A read interrupted by a signal is retried; it fills only the free room after size_.
      n = ::read(fd_, buffer_.data() + size_, buffer_.size() - size_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      int err = errno;
      failure = std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
      return Status::Failed;
    }
    size_ += static_cast<std::size_t>(n);
    // A zero read marks the end; the loop then gives out any bytes left before returning End.
    if (n == 0) at_end_ = true;
  }
}

}  // namespace tessary::core
