/*
 * Owns a private anonymous read-write mapping sized up to whole pages; it can be moved but not
 * copied, and is unmapped when its owner is destroyed. adopt takes over a mapping made elsewhere,
 * and release_front returns leading whole pages while the rest stays usable.
 */
#include "filter_engine/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tessary::filter_engine {
namespace {

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t whole_pages(std::size_t bytes) {
  const std::size_t page = page_size();
  // Rounds up: 5000 bytes with 4096-byte pages gives 8192.
  return (bytes + page - 1) / page * page;
}

}  // namespace

std::uint8_t* PageBuffer::map(std::size_t bytes) {
  // A request for zero bytes still maps one page, so a constructed buffer always has a mapping.
  void* p = mmap(nullptr, whole_pages(std::max<std::size_t>(bytes, 1)), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) std::abort();
  return static_cast<std::uint8_t*>(p);
}

void PageBuffer::unmap(std::uint8_t* mapping, std::size_t bytes) {
  // The length is rounded the same way as in map, so size_ must describe the mapping for the unmap
  // to cover all of it.
  if (mapping != nullptr) munmap(mapping, whole_pages(std::max<std::size_t>(bytes, 1)));
}

PageBuffer::PageBuffer(std::size_t bytes) : data_(map(bytes)), size_(bytes) {}

PageBuffer PageBuffer::adopt(std::uint8_t* mapping, std::size_t bytes) {
  PageBuffer pages;
  pages.data_ = mapping;
  pages.size_ = bytes;
  return pages;
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    unmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageBuffer::~PageBuffer() { unmap(data_, size_); }

std::size_t PageBuffer::release_front(std::size_t offset) {
  // Only whole pages are released: an offset of 5000 with 4096-byte pages frees 4096 bytes and
  // moves data_ forward by that much.
  const std::size_t pages = std::min(offset, size_) / page_size() * page_size();
  if (pages == 0) return 0;
  munmap(data_, pages);
  data_ += pages;
  size_ -= pages;
  return pages;
}

}  // namespace tessary::filter_engine
