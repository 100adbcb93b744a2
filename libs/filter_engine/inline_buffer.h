// A growable array of plain values that keeps its first N values inside
// the object and moves to the heap only beyond them. A request's texts and
// tokens fit in place for nearly every address, so building a request
// costs no allocation.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

namespace tessary::filter_engine {

template <class T, std::size_t N>
class InlineBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // The values in place are left unset: only the first size() are read.
  InlineBuffer() {}
  InlineBuffer(const InlineBuffer& other) { append(other.data(), other.size()); }
  InlineBuffer(InlineBuffer&& other) noexcept { take(other); }
  InlineBuffer& operator=(const InlineBuffer& other) {
    if (this != &other) {
      size_ = 0;
      append(other.data(), other.size());
    }
    return *this;
  }
  InlineBuffer& operator=(InlineBuffer&& other) noexcept {
    if (this != &other) {
      heap_.reset();
      heap_capacity_ = 0;
      take(other);
    }
    return *this;
  }
  ~InlineBuffer() = default;

  const T* data() const { return heap_ ? heap_.get() : inline_; }
  T* data() { return heap_ ? heap_.get() : inline_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const T> span() const { return {data(), size_}; }

  void clear() { size_ = 0; }

  // Room for `capacity` values in all, the present ones kept.
  void reserve(std::size_t capacity) {
    if (capacity <= this->capacity()) return;
    auto bigger = std::make_unique_for_overwrite<T[]>(capacity);
    if (size_ != 0) std::memcpy(bigger.get(), data(), size_ * sizeof(T));
    heap_ = std::move(bigger);
    heap_capacity_ = capacity;
  }

  void push_back(T value) {
    if (size_ == capacity()) reserve(capacity() * 2);
    data()[size_++] = value;
  }

  void append(const T* values, std::size_t count) {
    if (count == 0) return;
    reserve(size_ + count);
    std::memcpy(data() + size_, values, count * sizeof(T));
    size_ += count;
  }

 private:
  std::size_t capacity() const { return heap_ ? heap_capacity_ : N; }

  // Adopts the values of `other` and leaves it empty.
  void take(InlineBuffer& other) {
    size_ = other.size_;
    if (other.heap_) {
      heap_ = std::move(other.heap_);
      heap_capacity_ = other.heap_capacity_;
      other.heap_capacity_ = 0;
    } else if (size_ != 0) {
      std::memcpy(inline_, other.inline_, size_ * sizeof(T));
    }
    other.size_ = 0;
  }

  T inline_[N];
  std::unique_ptr<T[]> heap_;
  std::size_t heap_capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tessary::filter_engine
