// Threads that help one caller with a run of jobs, one job at a time: the
// history search posts each batch of rows as a job and opens rows of it on
// its own thread alongside the helpers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tessary::history {

// What helpers work on: work() takes parts of the job until none are left
// and then returns. The caller and any number of helpers call it at once.
class SharedJob {
 public:
  virtual void work() = 0;

 protected:
  ~SharedJob() = default;
};

// The helpers wait for a job, work on it alongside the caller, and all are
// joined when the pool goes away, so none outlives the caller's scope. A
// helper that joins a job late, after the caller has retired it, never
// touches it.
class HelperPool {
 public:
  HelperPool() = default;
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;
  ~HelperPool();

  // Starts helpers until there are `count`; a thread that cannot be started
  // leaves its share to the others and to the caller.
  void grow_to(unsigned count);

  // Hands `job` to the helpers; it must stay alive until retire() returns.
  void post(SharedJob& job);

  // Called once the caller's own work() on the posted job has returned (no
  // part is left to take): waits for the helpers still working on it.
  void retire();

 private:
  void help();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::condition_variable left_;
  SharedJob* job_ = nullptr;  // guarded by mutex_
  std::uint64_t generation_ = 0;
  unsigned working_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;  // last member: joined first
};

}  // namespace tessary::history
