#include "common/guarded.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace tessary {
namespace {

using namespace std::chrono_literals;

// Whether `enter`, run on another thread, waits while `held` keeps its
// lock. `held` is dropped afterwards, so that the other thread can finish.
template <class Handle>
bool waits_for(std::optional<Handle>& held, const std::function<void()>& enter) {
  std::atomic<bool> entered = false;
  std::thread other([&] {
    enter();
    entered = true;
  });
  std::this_thread::sleep_for(20ms);
  const bool waited = !entered;
  held.reset();
  other.join();
  return waited;
}

// Readers get in beside a reader; a writer waits until the last reader has
// gone, and a reader waits for a writer in turn. (A reader that could not
// get in beside another would hang the test rather than fail it.)
TEST(SharedGuarded, ReadersShareTheValueAndAWriterHasItAlone) {
  SharedGuarded<int> guarded(1);
  {
    const SharedGuarded<int>::Reading reading = guarded.read();
    std::thread([&] { EXPECT_EQ(*guarded.read(), 1); }).join();
  }
  std::optional<SharedGuarded<int>::Reading> reading(guarded.read());
  EXPECT_TRUE(waits_for(reading, [&] { *guarded.write() = 2; }))
      << "a writer got in beside a reader";
  std::optional<SharedGuarded<int>::Writing> writing(guarded.write());
  **writing = 3;
  EXPECT_TRUE(waits_for(writing, [&] { EXPECT_EQ(*guarded.read(), 3); }))
      << "a reader got in beside a writer";
  EXPECT_EQ(*guarded.read(), 3);
}

}  // namespace
}  // namespace tessary
