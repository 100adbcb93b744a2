// A value that can be reached only while its mutex is held: the one way in
// is `lock()`, whose handle keeps the mutex until it is dropped. A caller
// cannot forget the lock, because without it there is no value to touch.
#pragma once

#include <mutex>
#include <utility>

namespace tessary {

template <class T>
class Guarded {
 public:
  // The value with the mutex taken; released when the handle is dropped.
  // Moving the handle moves the lock with it.
  class Locked {
   public:
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    friend class Guarded;
    Locked(std::mutex& mutex, T& value) : lock_(mutex), value_(&value) {}

    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Locked lock() { return Locked(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_;
};

}  // namespace tessary
