#include "core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace catorder {
namespace {

TEST(ForEachPart, RunsEveryPartOnceWithNoWorkerInTwoPlaces) {
  const struct {
    int threads;
    std::size_t parts;
  } cases[] = {{1, 0}, {1, 5}, {2, 0}, {2, 1}, {2, 2}, {3, 1000}, {8, 3}, {8, 8}, {8, 10000}};
  for (const auto& c : cases) {
    const std::string name =
        std::to_string(c.threads) + " threads, " + std::to_string(c.parts) + " parts";
    std::vector<std::atomic<int>> runs(c.parts);
    std::vector<std::atomic<bool>> busy(8);
    std::atomic<bool> clash{false};
    std::atomic<bool> badWorker{false};
    forEachPart(c.threads, c.parts, [&](std::size_t part, int worker) {
      const auto limit = std::min<std::size_t>(static_cast<std::size_t>(c.threads), c.parts);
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
    for (std::size_t part = 0; part < c.parts; ++part)
      ASSERT_EQ(runs[part], 1) << name << ", part " << part;
  }
}

TEST(ForEachPart, OneThreadRunsInOrderOnTheCaller) {
  std::vector<std::size_t> order;
  bool elsewhere = false;
  const std::thread::id caller = std::this_thread::get_id();
  forEachPart(1, 6, [&](std::size_t part, int worker) {
    elsewhere = elsewhere || std::this_thread::get_id() != caller || worker != 0;
    order.push_back(part);
  });
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(ForEachPart, SeveralThreadsReallyShareTheWork) {
  // Whichever part a thread starts with, it waits until the other part has run: one thread
  // alone would never end.
  std::latch bothStarted(2);
  std::thread::id runners[2];
  forEachPart(2, 2, [&](std::size_t part, int /*worker*/) {
    runners[part] = std::this_thread::get_id();
    bothStarted.arrive_and_wait();
  });
  EXPECT_NE(runners[0], runners[1]);
}

struct PartFailed : std::runtime_error {
  explicit PartFailed(std::size_t part)
      : std::runtime_error("part " + std::to_string(part)), failedPart(part) {}
  std::size_t failedPart;
};

// Which part's exception reaches the caller.
std::size_t failingPart(int threads, std::size_t parts, const PartWork& work) {
  try {
    forEachPart(threads, parts, work);
  } catch (const PartFailed& failure) {
    return failure.failedPart;
  }
  ADD_FAILURE() << "no exception";
  return parts;
}

TEST(ForEachPart, TheLowestFailingPartWins) {
  // Part 7 throws first in time, part 3 only once 7 has: the caller still gets part 3's.
  for (const int threads : {2, 3, 8}) {
    std::latch sevenThrown(1);
    EXPECT_EQ(failingPart(threads, 10,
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
  }
  // One part failing, on whichever thread, also the caller's own part 0.
  for (const int threads : {1, 2, 8}) {
    for (const std::size_t bad : {0u, 1u, 99u}) {
      EXPECT_EQ(failingPart(threads, 100,
                            [&](std::size_t part, int /*worker*/) {
                              if (part == bad) throw PartFailed(part);
                            }),
                bad)
          << threads << " threads";
    }
  }
}

TEST(ForEachPart, PartsAfterAFailureAreSkipped) {
  // One thread stops at the failure, as a plain loop would.
  std::vector<std::size_t> ran;
  EXPECT_EQ(failingPart(1, 10,
                        [&](std::size_t part, int /*worker*/) {
                          ran.push_back(part);
                          if (part == 4) throw PartFailed(part);
                        }),
            4u);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Several threads: every part below the failure still runs (how many above it start
  // depends on timing).
  std::vector<std::atomic<bool>> done(1000);
  EXPECT_EQ(failingPart(4, done.size(),
                        [&](std::size_t part, int /*worker*/) {
                          done[part] = true;
                          if (part == 10) throw PartFailed(part);
                        }),
            10u);
  for (std::size_t part = 0; part < 10; ++part) EXPECT_TRUE(done[part]) << part;
}

}  // namespace
}  // namespace catorder
