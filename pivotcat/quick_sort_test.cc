#include "pivotcat/quick_sort.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "core/order/order_key.h"
#include "pivotcat/partition_sort.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::arrangedByStrings;
using testing::joinedText;

std::string sortedText(std::vector<std::int32_t> values) {
  quickSort(values, 0, static_cast<int>(values.size()) - 1);
  return joinedText(values);
}

TEST(QuickSort, ArrangesTheExamples) {
  EXPECT_EQ(sortedText({3, 30, 34}), "34330");
  EXPECT_EQ(sortedText({3, 30, 34, 5, 9}), "9534330");
  EXPECT_EQ(sortedText({10, 2}), "210");
  EXPECT_EQ(sortedText({12, 121}), "12121");
  EXPECT_EQ(sortedText({7}), "7");
  EXPECT_EQ(sortedText({}), "");
  EXPECT_EQ(sortedText({0, 0}), "00");
  EXPECT_EQ(sortedText({-1, 2}), "2-1");
  EXPECT_EQ(sortedText({-3, -5}), "-3-5");
  EXPECT_EQ(sortedText({0, -3}), "0-3");
}

TEST(QuickSort, SortsOnlyTheGivenRange) {
  std::vector<std::int32_t> values = {1, 2, 3, 4, 5};
  quickSort(values, 1, 3);
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 4, 3, 2, 5}));
  quickSort(values, 3, 2);
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 4, 3, 2, 5}));
}

TEST(QuickSort, MatchesBruteForceOnSmallLists) {
  std::mt19937 random(1);
  for (int round = 0; round < 400; ++round) {
    const auto size = static_cast<std::size_t>(round % 8 + 1);
    // Small values make equal and equivalent keys (1, 11, 111) common.
    const std::int32_t high = round % 2 == 0 ? 120 : 999999999;
    const std::vector<std::int32_t> values = testing::randomValues(random, size, 0, high);
    ASSERT_EQ(sortedText(values), testing::largestByBruteForce(values)) << joinedText(values);
  }
}

TEST(QuickSort, MatchesTheStringArrangementOnLargerLists) {
  std::mt19937 random(2);
  const std::vector<std::vector<std::int32_t>> lists = {
      testing::randomValues(random, 5000, -999999999, 999999999),
      testing::randomValues(random, 5000, 0, 99),
      testing::randomValues(random, 5000, -50, 50),
      // One digit count throughout.
      testing::randomValues(random, 5000, 100000000, 999999999),
      testing::randomValues(random, 5000, 1000, 9999),
      testing::randomValues(random, 100, 0, 9),
      std::vector<std::int32_t>(1000, 1212),
      {12, 1212, 121212, 12, 0, 0, 1212, -1, 121, 12121, -1, 0},
  };
  for (const std::vector<std::int32_t>& values : lists) {
    EXPECT_EQ(sortedText(values), arrangedByStrings(values)) << "size " << values.size();
  }
}

TEST(QuickSort, OnlyThePairsThatMeetDecideAcceptance) {
  // A ten-digit value cannot meet itself within 64 bits, so it must never be a pivot.
  EXPECT_EQ(sortedText({5, 1000000000}), "51000000000");
  EXPECT_THROW(sortedText({1000000000, 5}), KeyOutOfRange);
  EXPECT_THROW(sortedText({2147483647}), KeyOutOfRange);
}

// Values that belong in this order, each before the next, ending with tail.
std::vector<std::int32_t> bestFirst(std::size_t count, std::vector<std::int32_t> tail = {}) {
  std::vector<std::int32_t> values;
  for (std::int32_t value = 99999999; values.size() + tail.size() < count; value -= 3) {
    values.push_back(value);
  }
  values.insert(values.end(), tail.begin(), tail.end());
  return values;
}

struct SortRun {
  std::string text;
  long comparisons = 0;      // by Less<Key64>
  long wideComparisons = 0;  // by LessWide, past the depth limit
};

SortRun partitionSorted(std::vector<std::int32_t> values, int depthLimit) {
  SortRun run;
  partitionSort(
      values.data(), 0, static_cast<int>(values.size()) - 1, depthLimit,
      [&run](std::int32_t a, std::int32_t b) {
        ++run.comparisons;
        return Less<Key64>(a, b);
      },
      [&run](std::int32_t a, std::int32_t b) {
        ++run.wideComparisons;
        return LessWide(a, b);
      });
  run.text = joinedText(values);
  return run;
}

constexpr int kNoGuard = std::numeric_limits<int>::max();

TEST(QuickSort, DepthGuardTakesOverOnACraftedInput) {
  // Every partition of this input splits off a single value.
  const std::vector<std::int32_t> order = bestFirst(20000);
  const std::vector<std::int32_t> input = testing::craftedDeepInput(order);
  const SortRun unguarded = partitionSorted(input, kNoGuard);
  const SortRun guarded = partitionSorted(input, 30);
  EXPECT_EQ(unguarded.text, joinedText(order));
  EXPECT_EQ(guarded.text, unguarded.text);
  EXPECT_GT(unguarded.comparisons, 20000L * 20000 / 2);
  EXPECT_LT(guarded.comparisons + guarded.wideComparisons, 20000L * 100);
  EXPECT_EQ(sortedText(input), unguarded.text);
}

TEST(QuickSort, DepthGuardFinishesRangesWithTenDigitValuesInBoundedTime) {
  // 1000000000 belongs last, so it is never a pivot and meets only eight-digit values: the
  // partitions alone would accept the input, at a quadratic cost. Past the limit the range that
  // holds it is finished by the wide comparison instead.
  const std::vector<std::int32_t> order = bestFirst(20000, {1000000000});
  const std::vector<std::int32_t> input = testing::craftedDeepInput(order);
  const SortRun unguarded = partitionSorted(input, kNoGuard);
  const SortRun guarded = partitionSorted(input, 30);
  EXPECT_EQ(unguarded.text, joinedText(order));
  EXPECT_EQ(guarded.text, unguarded.text);
  EXPECT_GT(unguarded.comparisons, 20000L * 20000 / 2);
  EXPECT_EQ(unguarded.wideComparisons, 0);
  EXPECT_LT(guarded.comparisons, 20000L * 40);
  EXPECT_GT(guarded.wideComparisons, 0);
  EXPECT_LT(guarded.comparisons + guarded.wideComparisons, 20000L * 100);
  EXPECT_EQ(sortedText(input), unguarded.text);
}

TEST(QuickSort, DepthGuardKeepsTheAnswersOfTheShallowPartitions) {
  // Rejected by the first partitions, with or without the guard: a ten-digit value as the pivot
  // of the whole list meets itself.
  const std::vector<std::int32_t> pivotFirst = {5, 7, 1000000000, 3, 1};
  EXPECT_THROW(partitionSorted(pivotFirst, kNoGuard), KeyOutOfRange);
  EXPECT_THROW(partitionSorted(pivotFirst, 2), KeyOutOfRange);
  // Two ten-digit values at the end of a deep input would meet only in the last partitions,
  // which the guard never reaches: the list is arranged.
  const std::vector<std::int32_t> order = bestFirst(3000, {1000000001, 1000000000});
  const std::vector<std::int32_t> input = testing::craftedDeepInput(order);
  EXPECT_THROW(partitionSorted(input, kNoGuard), KeyOutOfRange);
  const SortRun guarded = partitionSorted(input, 24);
  EXPECT_EQ(guarded.text, joinedText(order));
  EXPECT_EQ(sortedText(input), joinedText(order));
}

}  // namespace
}  // namespace catorder
