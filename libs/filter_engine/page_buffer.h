// Whole pages of memory straight from the system, which the engine store is
// written into and kept in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary::filter_engine {

// Memory mapped straight from the system in whole pages: a page never
// written takes no memory, and nothing of the heap is left behind when it
// goes. The store is written into one and kept in it.
class PageBuffer {
 public:
  PageBuffer() = default;
  // Fresh pages for `bytes` bytes; the system refusing ends the process.
  explicit PageBuffer(std::size_t bytes);
  // Takes over a mapping made by `map`.
  static PageBuffer adopt(std::uint8_t* mapping, std::size_t bytes);
  static std::uint8_t* map(std::size_t bytes);
  static void unmap(std::uint8_t* mapping, std::size_t bytes);

  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  ~PageBuffer();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Hands the whole pages before `offset` back to the system; `data()`
  // then starts at the first page kept. Answers the bytes handed back.
  std::size_t release_front(std::size_t offset);

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tessary::filter_engine
