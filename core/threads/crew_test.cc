// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace catorder {
namespace {

TEST(Crew, RunsEveryPartOnceWithNoWorkerInTwoPlaces) {
  for (const int threads : {1, 2, 3, 8}) {
    Crew crew(threads);
    ASSERT_EQ(crew.threads(), threads);
    // One crew for job after job, with fewer parts than threads too, so that helpers sit some
    // jobs out and join later ones.
    for (const std::size_t parts : {0u, 5u, 1u, 2u, 1000u, 3u, 8u, 0u, 10000u, 2u}) {
      const std::string name =
          std::to_string(threads) + " threads, " + std::to_string(parts) + " parts";
      std::vector<std::atomic<int>> runs(parts);
      std::vector<std::atomic<bool>> busy(8);
      std::atomic<bool> clash{false};
      std::atomic<bool> badWorker{false};
      crew.forEachPart(parts, [&](std::size_t part, int worker) {
        const auto limit = std::min<std::size_t>(static_cast<std::size_t>(threads), parts);
        if (worker < 0 || static_cast<std::size_t>(worker) >= limit) {
          badWorker = true;
          return;
        }
        if (busy[static_cast<std::size_t>(worker)].exchange(true)) clash = true;
        ++runs[part];
        busy[static_cast<std::size_t>(worker)] = false;
      });
      EXPECT_FALSE(badWorker) << name;
      EXPECT_FALSE(clash) << name;
      for (std::size_t part = 0; part < parts; ++part)
        ASSERT_EQ(runs[part], 1) << name << ", part " << part;
    }
  }
  // Fewer threads than the crew has, on request.
  Crew crew(8);
  std::vector<std::atomic<bool>> usedWorker(8);
  crew.forEachPart(
      1000,
      [&](std::size_t /*part*/, int worker) {
        usedWorker[static_cast<std::size_t>(worker)] = true;
      },
      3);
  for (std::size_t worker = 3; worker < 8; ++worker) EXPECT_FALSE(usedWorker[worker]) << worker;
  // A crew that never gets a job still ends.
  const Crew idle(8);
}

TEST(Crew, OneThreadRunsInOrderOnTheCaller) {
  std::vector<std::size_t> order;
  bool elsewhere = false;
  const std::thread::id caller = std::this_thread::get_id();
  Crew crew(1);
  crew.forEachPart(6, [&](std::size_t part, int worker) {
    elsewhere = elsewhere || std::this_thread::get_id() != caller || worker != 0;
    order.push_back(part);
  });
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(Crew, SeveralThreadsReallyShareTheWork) {
  // Whichever part a thread starts with, it waits until the other part has started: one thread
  // alone would never end.
  Crew crew(2);
  for (int job = 0; job < 3; ++job) {
    std::latch bothStarted(2);
    std::thread::id runners[2];
    crew.forEachPart(2, [&](std::size_t part, int /*worker*/) {
      runners[part] = std::this_thread::get_id();
      bothStarted.arrive_and_wait();
    });
    EXPECT_NE(runners[0], runners[1]);
  }
}

struct PartFailed : std::runtime_error {
  explicit PartFailed(std::size_t part)
      : std::runtime_error("part " + std::to_string(part)), failedPart(part) {}
  std::size_t failedPart;
};

// Which part's exception reaches the caller.
std::size_t failingPart(Crew& crew, std::size_t parts, const PartWork& work) {
  try {
    crew.forEachPart(parts, work);
  } catch (const PartFailed& failure) {
    return failure.failedPart;
  }
  ADD_FAILURE() << "no exception";
  return parts;
}

TEST(Crew, TheLowestFailingPartWins) {
  for (const int threads : {2, 3, 8}) {
    Crew crew(threads);
    // Part 7 throws first in time, part 3 only once 7 has: the caller still gets part 3's.
    std::latch sevenThrown(1);
    EXPECT_EQ(failingPart(crew, 10,
                          [&](std::size_t part, int /*worker*/) {
                            if (part == 3) {
                              sevenThrown.wait();
                              throw PartFailed(3);
                            }
                            if (part == 7) {
                              sevenThrown.count_down();
                              throw PartFailed(7);
                            }
                          }),
              3u)
        << threads << " threads";
    // The crew goes on working after a failure.
    std::atomic<int> runs{0};
    crew.forEachPart(100, [&](std::size_t /*part*/, int /*worker*/) { ++runs; });
    EXPECT_EQ(runs, 100);
  }
  // One part failing, on whichever thread, the caller's own part 0 included.
  for (const int threads : {1, 2, 8}) {
    Crew crew(threads);
    for (const std::size_t bad : {0u, 1u, 99u}) {
      EXPECT_EQ(failingPart(crew, 100,
                            [&](std::size_t part, int /*worker*/) {
                              if (part == bad) throw PartFailed(part);
                            }),
                bad)
          << threads << " threads";
    }
  }
}

TEST(Crew, PartsAfterAFailureAreSkipped) {
  // One thread stops at the failure, as a plain loop would.
  Crew one(1);
  std::vector<std::size_t> ran;
  EXPECT_EQ(failingPart(one, 10,
                        [&](std::size_t part, int /*worker*/) {
                          ran.push_back(part);
                          if (part == 4) throw PartFailed(part);
                        }),
            4u);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Several threads: every part below the failure still runs (how many above it start
  // depends on timing).
  Crew four(4);
  std::vector<std::atomic<bool>> done(1000);
  EXPECT_EQ(failingPart(four, done.size(),
                        [&](std::size_t part, int /*worker*/) {
                          done[part] = true;
                          if (part == 10) throw PartFailed(part);
                        }),
            10u);
  for (std::size_t part = 0; part < 10; ++part) EXPECT_TRUE(done[part]) << part;
}

TEST(Crew, StartsOnlyTheHelpersThatLeaveTheWorkItsMemory) {
  // Work that needs more memory than any process can map: no helper may take any of it.
  const Crew starved(8, std::numeric_limits<std::size_t>::max() / 2);
  EXPECT_EQ(starved.threads(), 1);
  const Crew overflowing(8, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(overflowing.threads(), 1);
  // Work whose memory is there besides every helper's stack.
  const Crew fed(8, std::size_t{1} << 20);
  EXPECT_EQ(fed.threads(), 8);
}

// Keeps 33 KiB on the stack at each of levels + 1 levels.
int deepWork(int levels) {
  volatile char bytes[33 * 1024];
  bytes[0] = 1;
  bytes[sizeof bytes - 1] = 1;
  if (levels == 0) return bytes[0];
  return deepWork(levels - 1) + bytes[sizeof bytes - 1];
}

TEST(Crew, HelpersHoldTheDeepestSortOnTheirStacks) {
  // The radix sort's pass over entries, which runs on the helpers, keeps 32 KiB of counts on
  // the stack at each of up to 11 levels (core/sort/radix_sort_by_key.h).
  Crew crew(4);
  std::atomic<int> levels{0};
  crew.forEachPart(16, [&](std::size_t /*part*/, int /*worker*/) { levels += deepWork(11); });
  EXPECT_EQ(levels, 16 * 12);
}

}  // namespace
}  // namespace catorder
