/*
 * Exercises signals first on one thread, with zero timeouts that only poll, and then between two
 * threads that take turns. A successful wait consumes an automatic signal, while a manual one
 * stays set until Clear.
 */
#include "platform/signal.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Signal;

TEST(Signal, AutomaticSignalReleasesOneWaitManualStaysSetUntilCleared) {
  Signal automatic(Signal::Reset::automatic), manual(Signal::Reset::manual);
  EXPECT_FALSE(automatic.Wait(0ms));
  automatic.Set();
  EXPECT_TRUE(automatic.Wait(0ms));
  EXPECT_FALSE(automatic.Wait(0ms));

  manual.Set();
  EXPECT_TRUE(manual.Wait(0ms));
  EXPECT_TRUE(manual.Wait(0ms));
  manual.Clear();
  EXPECT_FALSE(manual.Wait(0ms));
}

// The index decides, not the order of setting: failure is set first, yet second is returned. Only
// the returned signal is consumed.
TEST(Signal, WaitForAnyTakesTheLowestSetIndexAndLeavesTheOthers) {
  Signal first, second, failure(Signal::Reset::manual);
  Signal* const signals[] = {&first, &second, &failure};
  failure.Set();
  second.Set();
  EXPECT_EQ(platform::WaitForAny(signals, 0ms), 1u);
  first.Set();
  EXPECT_EQ(platform::WaitForAny(signals, 0ms), 0u);
  EXPECT_EQ(platform::WaitForAny(signals, 0ms), 2u);
  EXPECT_EQ(platform::WaitForAny(signals, 0ms), 2u);  // manual: still set
  failure.Clear();
  EXPECT_EQ(platform::WaitForAny(signals, 10ms), std::nullopt);
}

// What a thread writes before it sets a signal is what the thread that takes the signal reads.
TEST(Signal, SetOnAnotherThreadWakesTheWaitAndPublishesItsWrites) {
  Signal work, result;
  platform::StopToken stop;
  stop.Hold();
  // Deliberately a plain variable: the two signals alone order the accesses of both threads.
  long long shared = 0;
  std::thread worker([&] {
    for (work.Wait(); stop.Held(); work.Wait()) {
      shared += 1;
      result.Set();
    }
  });
  Signal* const results[] = {&result};
  for (int round = 1; round <= 1000; ++round) {
    work.Set();
    ASSERT_EQ(platform::WaitForAny(results, 10s), 0u);
    ASSERT_EQ(shared, round);
  }
  // Must come before Set: a worker woken while the token is still held would do another round and
  // wait again, and join would never return.
  stop.GiveUp();
  work.Set();
  worker.join();
}

}  // namespace
