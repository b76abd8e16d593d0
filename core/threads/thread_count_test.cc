// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/thread_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace catorder {
namespace {

TEST(ParseThreadCount, TakesPositiveDecimalsUpToTheBound) {
  const struct {
    std::string text;
    std::optional<int> threads;
  } cases[] = {
      {"1", 1},
      {"8", 8},
      {"64", 64},
      {"0064", 64},
      // Not a positive integer.
      {"", std::nullopt},
      {"0", std::nullopt},
      {"000", std::nullopt},
      {"-1", std::nullopt},
      {"+2", std::nullopt},
      {" 2", std::nullopt},
      {"2 ", std::nullopt},
      {"2x", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      // Above the bound, also far enough above to wrap an int.
      {"65", std::nullopt},
      {"4294967297", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseThreadCount(c.text), c.threads) << "'" << c.text << "'";
}

TEST(ThreadsForWork, GivesAThreadForEveryShareWithinOneAndTheThreads) {
  const struct {
    int threads;
    std::uint64_t work;
    std::uint64_t perThread;
    int taken;
  } cases[] = {
      {15, 0, 1000, 1},     // no work still runs on the caller
      {15, 999, 1000, 1},   // less than a share
      {15, 1999, 1000, 1},  // shares are whole
      {15, 2000, 1000, 2},
      {15, 14999, 1000, 14},
      {15, 15000, 1000, 15},               // as many shares as threads
      {15, 1'000'000'000'000'000, 1, 15},  // far more, never past the threads
      {1, 1'000'000, 1, 1},                // one thread given, one taken
      {64, 64, 1, 64},  // a share of 1, as the tests give to run short lists on threads
      // Shares beyond what an int holds.
      {4, std::uint64_t{1} << 62, 1, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(threadsForWork(c.threads, c.work, c.perThread), c.taken)
        << c.threads << " threads, " << c.work << " / " << c.perThread;
  }
}

// The CPUs that the calling thread may run on, in order.
std::vector<std::size_t> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<std::size_t> cpus;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// Restricts the calling thread to the given CPUs.
void allowOnly(const std::vector<std::size_t>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const std::size_t cpu : cpus) CPU_SET(cpu, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

TEST(DefaultThreadCount, FollowsTheAffinityMaskUpToTheCap) {
  const std::vector<std::size_t> cpus = allowedCpus();
  ASSERT_FALSE(cpus.empty());
  EXPECT_EQ(defaultThreadCount(), std::min(static_cast<int>(cpus.size()), kMaxDefaultThreads));

  allowOnly({cpus.front()});
  EXPECT_EQ(defaultThreadCount(), 1);
  if (cpus.size() >= 2) {
    allowOnly({cpus[0], cpus[1]});
    EXPECT_EQ(defaultThreadCount(), 2);
  }
  allowOnly(cpus);
  EXPECT_EQ(defaultThreadCount(), std::min(static_cast<int>(cpus.size()), kMaxDefaultThreads));
}

}  // namespace
}  // namespace catorder
