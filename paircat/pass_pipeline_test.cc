#include "paircat/pass_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/number_list.h"
#include "core/order/concat_key.h"
#include "core/order/written_order.h"
#include "paircat/exchange_passes.h"
#include "paircat/exchange_sort.h"
#include "paircat/key_passes.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

// Sizes on both sides of the thresholds, of the blocks and of the groups of passes.
const std::vector<std::size_t> kSizes = {1023, 1024, 1025, 2047, 2048, 2049, 2240,
                                         3071, 3072, 3073, 4097, 4289, 6000};
const int kThreadCounts[] = {2, 3, 8, 15};

// The run's direction for one test; back to the default after it.
class InEachDirection : public ::testing::TestWithParam<Direction> {
 protected:
  void SetUp() override { setDirection(GetParam()); }
  void TearDown() override { setDirection(Direction::kLargestFirst); }
};

// Lists of several shapes: random over a wide and a narrow range (many equal and equivalent
// values), ascending, descending.
std::vector<std::vector<std::int32_t>> shapes(std::mt19937& random, std::size_t size,
                                              std::int32_t low, std::int32_t high) {
  std::vector<std::int32_t> wide = testing::randomValues(random, size, low, high);
  std::vector<std::int32_t> few = testing::randomValues(random, size, -3, 12);
  std::vector<std::int32_t> ascending = wide;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::int32_t> descending(ascending.rbegin(), ascending.rend());
  return {wide, few, ascending, descending};
}

// A work that keeps a plain record of each group's progress and checks what the pipeline
// promises any work: each group runs over each of its positions once, in order, only once the
// group before has left them; a group goes on where it stopped; no two open groups share a slot.
// Some groups sleep now and then, as a thread that the system takes away would, so that the
// others wait on them and go elsewhere.
class ProgressRecord {
 public:
  ProgressRecord(std::size_t count, std::size_t passesPerGroup, int threads)
      : count_(count),
        passesPerGroup_(passesPerGroup),
        groups_(passGroups(count, passesPerGroup)),
        left_(groups_),
        next_(groups_, 0),
        calls_(groups_),
        slotHolder_(passPipelineSlots(threads)) {
    for (auto& holder : slotHolder_) holder = groups_;  // none
  }

  bool operator()(const PassGroupCall& call, PassPace& pace) {
    const std::size_t group = call.group;
    const std::size_t first = group * passesPerGroup_;
    const bool fresh = calls_[group].fetch_add(1) == 0;
    if (fresh == call.resumed) wrong_ = true;
    if (fresh) {
      // The slot's group before, if any, is done, and so is the one after that, which read it.
      const std::size_t held = slotHolder_[call.slot].exchange(group);
      if (held != groups_ && (held >= group || left_[held] != count_ ||
                              (held + 1 < group && left_[held + 1] != count_))) {
        wrong_ = true;
      }
    }
    std::mt19937 random(static_cast<unsigned>(group * 31 + next_[group]));
    while (next_[group] < count_ - first) {
      const std::size_t end = pace.blockEnd(next_[group]);
      const PassTurn turn = pace.await(end);
      if (turn == PassTurn::kWait) return false;
      if (turn != PassTurn::kGo || end <= next_[group]) wrong_ = true;
      if (group > 0 && left_[group - 1] < first + end) wrong_ = true;
      if (group % 5 == 1 && random() % 8 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 50));
      }
      next_[group] = end;
      left_[group] = first + end;
      pace.leave(end);
    }
    return true;
  }

  // Whether every group has run over all its positions, and nothing went wrong.
  [[nodiscard]] bool allRight() const {
    return !wrong_ &&
           std::all_of(left_.begin(), left_.end(),
                       [&](const std::atomic<std::size_t>& left) { return left == count_; });
  }

 private:
  std::size_t count_;
  std::size_t passesPerGroup_;
  std::size_t groups_;
  std::vector<std::atomic<std::size_t>> left_;
  std::vector<std::size_t> next_;  // handed from thread to thread with the group
  std::vector<std::atomic<int>> calls_;
  std::vector<std::atomic<std::size_t>> slotHolder_;
  std::atomic<bool> wrong_{false};
};

TEST(PassPipeline, RunsEachGroupAfterTheOneBeforeWhateverTheTiming) {
  // Many groups and few, blocks longer and shorter than a group's passes, one group alone.
  const std::pair<std::size_t, std::size_t> kShapes[] = {
      {6000, 7}, {20000, 192}, {2, 1}, {3000, 5000}};
  for (const auto& [count, passesPerGroup] : kShapes) {
    for (const int threads : {1, 2, 3, 8, 15}) {
      ProgressRecord record(count, passesPerGroup, threads);
      runPassPipeline(count, passesPerGroup, threads, std::ref(record));
      ASSERT_TRUE(record.allRight()) << "count " << count << ", threads " << threads;
    }
  }
}

TEST(KeyPassesOnThreads, GiveTheKeysOfOneThread) {
  std::mt19937 random(21);
  for (const std::size_t size : kSizes) {
    for (const std::vector<std::int32_t>& values : shapes(random, size, -2147483647, 2147483647)) {
      std::vector<std::int64_t> wide(values.begin(), values.end());
      for (std::int64_t& key : wide) key *= std::int64_t{1} << 31;
      std::vector<std::int32_t> narrowExpected = values;
      std::vector<std::int64_t> wideExpected = wide;
      exchangeKeyPasses(narrowExpected.data(), size);
      exchangeKeyPasses(wideExpected.data(), size);
      for (const int threads : kThreadCounts) {
        std::vector<std::int32_t> narrow = values;
        std::vector<std::int64_t> wideKeys = wide;
        exchangeKeyPasses(narrow.data(), size, threads);
        exchangeKeyPasses(wideKeys.data(), size, threads);
        ASSERT_EQ(narrow, narrowExpected) << "size " << size << ", threads " << threads;
        ASSERT_EQ(wideKeys, wideExpected) << "size " << size << ", threads " << threads;
      }
    }
  }
}

// The values that exchangeSort leaves, or the message of what it threw.
struct Sorted {
  std::vector<std::int32_t> values;
  std::string failure;
  bool operator==(const Sorted&) const = default;
};

Sorted exchangeSorted(const std::vector<std::int32_t>& values, bool wide, int threads) {
  d = values;
  n = static_cast<std::int32_t>(values.size());
  try {
    exchangeSort(wide, threads);
  } catch (const KeyOutOfRange& failure) {
    return {{}, failure.what()};
  }
  return {d, ""};
}

TEST_P(InEachDirection, ExchangeSortOnThreadsLeavesTheValuesOfOneThread) {
  std::mt19937 random(22);
  for (const std::size_t size : {1023UL, 1025UL, 2047UL, 2049UL, 3072UL, 4289UL}) {
    // Short values (the short keys), any values (the wide keys, or with narrow the plain passes,
    // which reject most such lists), and values whose every pair fits 32-bit keys.
    for (const auto& [low, high] :
         {std::pair{-9999, 9999}, std::pair{-2147483647, 2147483647}, std::pair{-21474, 21474}}) {
      for (const std::vector<std::int32_t>& values : shapes(random, size, low, high)) {
        for (const bool wide : {true, false}) {
          const Sorted expected = exchangeSorted(values, wide, 1);
          for (const int threads : {2, 7}) {
            ASSERT_EQ(exchangeSorted(values, wide, threads), expected)
                << "size " << size << ", values " << low << " to " << high << ", wide " << wide
                << ", threads " << threads << ", failure '" << expected.failure << "'";
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, InEachDirection,
                         ::testing::Values(Direction::kLargestFirst, Direction::kSmallestFirst),
                         [](const ::testing::TestParamInfo<Direction>& param) {
                           return param.param == Direction::kLargestFirst ? "LargestFirst"
                                                                          : "SmallestFirst";
                         });

TEST(PlainPassesOnThreads, FailWithTheFirstFailureOfOneThread) {
  // Short values that every pair accepts, and a few that fail when two of them meet, at random
  // places: the failures fall early and late, in early and late passes.
  std::mt19937 random(23);
  for (int round = 0; round < 40; ++round) {
    const std::size_t size = kSizes[static_cast<std::size_t>(round) % kSizes.size()];
    std::vector<std::int32_t> values = testing::randomValues(random, size, -999, 9999);
    const int large = 1 + round % 4;
    for (int k = 0; k < large; ++k) {
      values[random() % size] = 90000 + static_cast<std::int32_t>(random() % 9000);
    }
    const Sorted expected = exchangeSorted(values, false, 1);
    for (const int threads : kThreadCounts) {
      ASSERT_EQ(exchangeSorted(values, false, threads), expected)
          << "round " << round << ", threads " << threads << ", failure '" << expected.failure
          << "'";
    }
  }
}

// Plain integers, with some pairs of values that fail when they meet. Comparisons with the
// largest value, which the first pass carries from where it meets it on, are slowed: the first
// pass falls behind in time, and the later passes meet their failures sooner.
class PickyLess {
 public:
  PickyLess(std::vector<std::pair<int, int>> failing, int slow, std::atomic<int>& calls)
      : failing_(std::move(failing)), slow_(slow), calls_(&calls) {}

  bool operator()(std::int32_t a, std::int32_t b) const {
    if ((a == slow_ || b == slow_) && calls_->fetch_add(1, std::memory_order_relaxed) % 16 == 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
    for (const auto& [x, y] : failing_) {
      if ((a == x && b == y) || (a == y && b == x)) {
        throw std::runtime_error(std::to_string(a) + " with " + std::to_string(b));
      }
    }
    return a < b;
  }

 private:
  std::vector<std::pair<int, int>> failing_;
  int slow_;
  std::atomic<int>* calls_;
};

Sorted plainPassesSorted(std::vector<std::int32_t> values, const PickyLess& less, int threads) {
  try {
    exchangePasses(values.data(), static_cast<int>(values.size()), less, threads);
  } catch (const std::runtime_error& failure) {
    return {{}, failure.what()};
  }
  return {values, ""};
}

// The values that one thread's passes compare, in order; and of those, the pair compared in the
// comparison of positions i and j or, when those two values meet before it, in the first one
// after it in the same pass whose values meet there first.
class Meetings {
 public:
  explicit Meetings(const std::vector<std::int32_t>& values) : size_(values.size()) {
    std::vector<std::int32_t> copy = values;
    exchangePasses(copy.data(), static_cast<int>(copy.size()), [&](std::int32_t a, std::int32_t b) {
      met_.emplace_back(std::min(a, b), std::max(a, b));
      return a < b;
    });
  }

  std::pair<int, int> firstAt(std::size_t i, std::size_t j) const {
    for (;; ++j) {
      const std::size_t at = i * (size_ - 1) - i * (i - 1) / 2 + (j - i - 1);
      if (std::find(met_.begin(), met_.begin() + static_cast<std::ptrdiff_t>(at), met_[at]) ==
          met_.begin() + static_cast<std::ptrdiff_t>(at)) {
        return met_[at];
      }
    }
  }

 private:
  std::size_t size_;
  std::vector<std::pair<int, int>> met_;
};

TEST(PlainPassesOnThreads, FailFirstInTheirOrderNotInTime) {
  // Each row: the comparisons, by position, that fail; the first is the first in the passes'
  // order, and the others come sooner in time (a later group's, or in the first's group a later
  // pass's, at an earlier position), the more so as the first pass is slowed.
  struct Row {
    std::vector<std::pair<std::size_t, std::size_t>> failing;
  };
  const std::size_t size = 4289;
  const std::size_t last = size - 1;
  const std::vector<Row> rows = {
      {{{0, last - 100}, {2000, 2001}}},
      {{{0, last - 100}, {1, 2}}},
      {{{32, last - 100}, {33, 40}}},
      {{{32, 3000}, {63, 64}, {33, 40}}},
      {{{5, last - 100}, {200, 300}, {1000, 1001}, {4000, 4100}}},
      {{{191, 4000}, {192, 193}, {1500, 1600}}},
  };
  std::mt19937 random(24);
  std::vector<std::int32_t> values(size);
  std::iota(values.begin(), values.end(), 0);
  std::shuffle(values.begin(), values.end(), random);
  const Meetings meetings(values);
  std::atomic<int> calls{0};
  for (const Row& row : rows) {
    std::vector<std::pair<int, int>> failing;
    for (const auto& [i, j] : row.failing) failing.push_back(meetings.firstAt(i, j));
    const PickyLess less(failing, static_cast<int>(last), calls);
    const Sorted expected = plainPassesSorted(values, less, 1);
    const std::string first =
        std::to_string(failing[0].first) + " with " + std::to_string(failing[0].second);
    const std::string firstSwapped =
        std::to_string(failing[0].second) + " with " + std::to_string(failing[0].first);
    ASSERT_TRUE(expected.failure == first || expected.failure == firstSwapped) << expected.failure;
    for (const int threads : {2, 5, 15}) {
      ASSERT_EQ(plainPassesSorted(values, less, threads), expected)
          << "first failure at " << row.failing[0].first << ", " << row.failing[0].second
          << ", threads " << threads;
    }
  }
}

}  // namespace
}  // namespace catorder
