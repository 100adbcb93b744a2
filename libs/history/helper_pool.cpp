/*
 * Runs helper threads that sleep on posted_ until generation_ changes, then call work() on the
 * current job outside the lock. working_ counts the helpers inside work() so that retire() can
 * wait for them, and stopping_ ends every helper loop when the pool is destroyed.
 */
#include "history/helper_pool.h"

#include <system_error>

namespace tessary::history {

HelperPool::~HelperPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  threads_.clear();  // each std::jthread joins
}

void HelperPool::grow_to(unsigned count) {
  while (threads_.size() < count) {
    try {
      threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      return;
    }
  }
}

void HelperPool::post(SharedJob& job) {
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    // Bumping the generation wakes every helper, even when the same job object is posted twice in
    // a row.
    ++generation_;
  }
  posted_.notify_all();
}

void HelperPool::retire() {
  std::unique_lock lock(mutex_);
  // Clearing job_ before waiting keeps helpers that wake later from starting on a job being
  // retired.
  job_ = nullptr;
  left_.wait(lock, [this] { return working_ == 0; });
}

void HelperPool::help() {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_.wait(lock, [&] { return stopping_ || generation_ != seen; });
    if (stopping_) return;
    seen = generation_;
    SharedJob* job = job_;
    if (job == nullptr) continue;  // retired before this thread woke
    ++working_;
    lock.unlock();
    job->work();
    lock.lock();
    if (--working_ == 0) left_.notify_all();
  }
}

}  // namespace tessary::history
