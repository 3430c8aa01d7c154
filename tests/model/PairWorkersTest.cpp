#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "model/PairWorkers.h"

using namespace DravikCore;

namespace {

// The hand-over between the two threads polls for a while and then sleeps, so
// tasks must arrive both back to back and after the worker has gone to sleep.
TEST(PairWorkersTest, EveryTaskRunsEachPartOnceWhetherTheWorkerPollsOrSleeps) {
  for (const auto gap : {std::chrono::microseconds(0), std::chrono::microseconds(2000)}) {
    const int rounds = gap.count() == 0 ? 20000 : 20;
    for (int round = 0; round < rounds; ++round) {
      std::atomic<int> mask{0};
      std::thread::id ids[2];
      auto task = [&](int part) {
        mask.fetch_or(1 << part);
        ids[part] = std::this_thread::get_id();
      };
      RunOnBothThreads(task);
      ASSERT_EQ(mask.load(), 3) << "round " << round;
      ASSERT_EQ(ids[0], std::this_thread::get_id());
      ASSERT_NE(ids[1], std::this_thread::get_id());
      std::this_thread::sleep_for(gap);
    }
  }
}

// The model's routines report errors from the flags their passes raised; a
// flag raised on the worker must reach the calling thread.
TEST(PairWorkersTest, FlagsRaisedOnTheWorkerReachTheCaller) {
  for (const int flag : {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    auto task = [&](int part) {
      if (part == 1) std::feraiseexcept(flag);
    };
    RunOnBothThreads(task);
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flag);
  }
  // And a task that raises nothing leaves the caller's flags as they were.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_OVERFLOW);
  auto quiet = [](int) {};
  RunOnBothThreads(quiet);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// When parts throw, every part has ended before the exception leaves, and
// the lowest-numbered part's exception is the one that leaves; the workers
// serve the next task as usual.
TEST(PairWorkersTest, AThrowingPartLeavesOnlyOnceEveryPartHasEnded) {
  for (int parts : {2, 3, 8}) {
    std::atomic<int> ended{0};
    auto task = [&](int part) {
      if (part == parts - 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      ended.fetch_add(1);
      if (part >= 1) throw std::runtime_error("part " + std::to_string(part));
    };
    try {
      RunOnThreads(parts, task);
      ADD_FAILURE() << "no exception, " << parts << " parts";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(ended.load(), parts);
      EXPECT_STREQ(e.what(), "part 1");
    }
    std::atomic<int> mask{0};
    auto quiet = [&](int part) { mask.fetch_or(1 << part); };
    RunOnThreads(parts, quiet);
    EXPECT_EQ(mask.load(), (1 << parts) - 1);
  }
}

// A process confined to one core must not be given a second thread.
TEST(PairWorkersTest, AvailableCoresFollowsTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  EXPECT_EQ(AvailableCores(), CPU_COUNT(&original));
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(AvailableCores(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
