// Values that can be reached only while their lock is held. `Guarded` has
// one way in, `lock()`; `SharedGuarded` has two, `read()` for many readers
// at once and `write()` for one writer alone. Each hands out a handle that
// keeps the lock until it is dropped, so a caller cannot forget the lock:
// without it there is no value to touch.
#pragma once

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace tessary {

template <class T>
class Guarded;
template <class T>
class SharedGuarded;

// A guarded value with its lock taken; released when the handle is dropped.
// Moving the handle moves the lock with it.
template <class Lock, class V>
class GuardedHandle {
 public:
  V& operator*() const { return *value_; }
  V* operator->() const { return value_; }

 private:
  template <class T>
  friend class Guarded;
  template <class T>
  friend class SharedGuarded;
  GuardedHandle(typename Lock::mutex_type& mutex, V& value) : lock_(mutex), value_(&value) {}

  Lock lock_;
  V* value_;
};

template <class T>
class Guarded {
 public:
  using Locked = GuardedHandle<std::unique_lock<std::mutex>, T>;

  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  Locked lock() { return Locked(mutex_, value_); }

 private:
  std::mutex mutex_;
  T value_;
};

template <class T>
class SharedGuarded {
 public:
  using Reading = GuardedHandle<std::shared_lock<std::shared_mutex>, const T>;
  using Writing = GuardedHandle<std::unique_lock<std::shared_mutex>, T>;

  explicit SharedGuarded(T value) : value_(std::move(value)) {}
  SharedGuarded(const SharedGuarded&) = delete;
  SharedGuarded& operator=(const SharedGuarded&) = delete;

  // The value to read, beside other readers; waits for a writer to finish.
  Reading read() const { return Reading(mutex_, value_); }
  // The value to change, alone; waits for every reader and writer.
  Writing write() { return Writing(mutex_, value_); }

 private:
  mutable std::shared_mutex mutex_;
  T value_;
};

}  // namespace tessary
