// The pool behind the history search: every part of a posted job is done
// once, retire() returns only when no helper is still in the job, and a
// helper that wakes after a job was retired never touches it.
#include "history/helper_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace tessary::history {
namespace {

// Parts taken one at a time; a call to work() after the job was retired is
// counted as a fault (the job is about to go away then).
class CountingJob final : public SharedJob {
 public:
  explicit CountingJob(std::size_t parts) : done_(parts) {}

  void work() override {
    if (retired_.load()) ++late_calls_;
    ++inside_;
    for (;;) {
      const std::size_t part = next_.fetch_add(1);
      if (part >= done_.size()) break;
      done_[part].fetch_add(1);
    }
    --inside_;
  }

  void mark_retired() { retired_.store(true); }
  int inside() const { return inside_.load(); }
  int late_calls() const { return late_calls_.load(); }
  bool each_part_done_once() const {
    for (const auto& count : done_)
      if (count.load() != 1) return false;
    return true;
  }

 private:
  std::vector<std::atomic<int>> done_;
  std::atomic<std::size_t> next_{0};
  std::atomic<int> inside_{0};
  std::atomic<int> late_calls_{0};
  std::atomic<bool> retired_{false};
};

TEST(HelperPool, RunsJobsOneAfterAnotherWithoutTouchingARetiredOne) {
  HelperPool pool;
  for (int round = 0; round < 300; ++round) {
    // A new job each round, gone at the end of it; from no helper at all
    // to three, started while jobs come and go.
    pool.grow_to(static_cast<unsigned>(round % 4));
    CountingJob job(round % 3 == 0 ? 1 : 2000);
    pool.post(job);
    job.work();
    pool.retire();
    ASSERT_EQ(job.inside(), 0) << "round " << round;
    job.mark_retired();
    ASSERT_TRUE(job.each_part_done_once()) << "round " << round;
    ASSERT_EQ(job.late_calls(), 0) << "round " << round;
  }
}

}  // namespace
}  // namespace tessary::history
