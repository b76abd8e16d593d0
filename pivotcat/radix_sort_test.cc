#include "core/sort/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "core/order/order_key.h"
#include "pivotcat/arrange.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::arrangedByStrings;
using testing::joinedText;
using testing::randomValues;

std::vector<std::int32_t> radixSorted(std::vector<std::int32_t> values) {
  radixSort(values);
  return values;
}

std::string byQuickSort(std::vector<std::int32_t> values) {
  quickSort(values, 0, static_cast<int>(values.size()) - 1);
  return joinedText(values);
}

// Lists of the shapes that take different paths through the sort: one bucket or many, buckets
// too large for one buffer, keys that differ only in their lowest bits, negative values near
// zero or spread wide.
std::vector<std::vector<std::int32_t>> shapes(std::mt19937& random) {
  std::vector<std::vector<std::int32_t>> lists = {
      {},
      {7},
      {3, 30, 34, 5, 9},
      {12, 1212, 121212, 12, 0, 0, 1212, -1, 121, 12121, -1, 0},
      {0, -3, -5, 5, 10, 2},
  };
  for (const std::size_t size : {100UL, 70000UL}) {
    lists.push_back(randomValues(random, size, -999999999, 999999999));
    lists.push_back(randomValues(random, size, 100000000, 999999999));
    lists.push_back(randomValues(random, size, 0, 9999));
    lists.push_back(randomValues(random, size, 0, 99));
    lists.push_back(randomValues(random, size, -50, 50));
  }
  // One equivalent family and near ties, far more than one buffer holds: the spreading must
  // reach down to the lowest bits, and equal keys must end it.
  const std::vector<std::int32_t> family = {1,         11,       111,      1111,      11111,
                                            111111,    1111111,  11111111, 111111111, 111111112,
                                            111111110, 11111112, 1111112,  -1,        -11};
  std::vector<std::int32_t> nearTies(200000);
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : nearTies) value = family[pick(random)];
  lists.push_back(nearTies);
  lists.push_back(std::vector<std::int32_t>(100000, 5));
  lists.push_back(std::vector<std::int32_t>(100000, -5));
  // Arranged already, and in the reverse order.
  std::vector<std::int32_t> arranged = randomValues(random, 100000, -999999999, 999999999);
  std::sort(arranged.begin(), arranged.end(),
            [](std::int32_t a, std::int32_t b) { return Less<Key64>(b, a); });
  lists.push_back(arranged);
  lists.emplace_back(arranged.rbegin(), arranged.rend());
  return lists;
}

TEST(RadixSort, WritesTheTextOfThePartitionSort) {
  std::mt19937 random(13);
  for (const std::vector<std::int32_t>& values : shapes(random)) {
    const std::vector<std::int32_t> sorted = radixSorted(values);
    std::vector<std::int32_t> before = values;
    std::vector<std::int32_t> after = sorted;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_TRUE(before == after) << "size " << values.size();
    const std::string text = joinedText(sorted);
    EXPECT_TRUE(text == byQuickSort(values)) << "size " << values.size();
    EXPECT_TRUE(text == arrangedByStrings(values)) << "size " << values.size();
  }
}

TEST(RadixSort, NeverLeavesAValueBeforeOneThatGoesFirst) {
  std::mt19937 random(14);
  for (const std::vector<std::int32_t>& values : shapes(random)) {
    const std::vector<std::int32_t> sorted = radixSorted(values);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      ASSERT_FALSE(LessWide(sorted[i - 1], sorted[i])) << "at " << i << " of " << sorted.size();
    }
  }
}

TEST(RadixSort, ArrangesEveryValueOfThirtyTwoBits) {
  // The wide order: ten-digit values and the limits too, against the string arrangement.
  std::mt19937 random(15);
  std::vector<std::vector<std::int32_t>> lists = {
      {2147483647},
      {1, 2147483647},
      {1000000000, 1000000001, 999999999, 1, 10, -2147483648, 2147483647, 0},
      testing::boundaryValues(),
  };
  for (const std::size_t size : {1000UL, 100000UL}) {
    std::vector<std::int32_t> any(size);
    for (std::int32_t& value : any) value = testing::valueOfAnyLength(random);
    lists.push_back(any);
    lists.push_back(randomValues(random, size, 1000000000, 2147483647));
    lists.push_back(randomValues(random, size, -2147483647 - 1, 2147483647));
  }
  for (const std::vector<std::int32_t>& values : lists) {
    EXPECT_TRUE(joinedText(radixSorted(values)) == arrangedByStrings(values))
        << "size " << values.size();
  }
}

TEST(ArrangeList, SortsByKeysExactlyWhereNoComparisonCanFail) {
  // Without --wide a non-negative ten-digit value leaves the partitions to decide, errors and
  // all; with it, every list is arranged.
  struct Case {
    std::vector<std::int32_t> values;
    bool acceptedByDefault;
  };
  const Case cases[] = {
      {{1, 2147483647}, true},     {{2147483647}, false},
      {{1000000000, 5}, false},    {{5, 1000000000}, true},
      {{90000, 95000, 900}, true}, {{-2147483647 - 1, 999999999, -5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joinedText(c.values));
    const std::string expected = arrangedByStrings(c.values);
    std::vector<std::int32_t> values = c.values;
    if (c.acceptedByDefault) {
      arrangeList(values, false);
      EXPECT_EQ(joinedText(values), expected);
    } else {
      EXPECT_THROW(arrangeList(values, false), KeyOutOfRange);
    }
    values = c.values;
    arrangeList(values, true);
    EXPECT_EQ(joinedText(values), expected);
  }
}

}  // namespace
}  // namespace catorder
