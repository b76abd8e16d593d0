// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/counting_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/sort/radix_sort.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::arrangedByStrings;
using testing::joinedText;
using testing::randomValues;

TEST(CountingSort, PaysOnlyForANarrowSpanWithFewerCountersThanValues) {
  EXPECT_TRUE(countingSortPays(0, 99, 1000));
  EXPECT_TRUE(countingSortPays(-5, 5, 11));
  EXPECT_FALSE(countingSortPays(-5, 5, 10));
  EXPECT_TRUE(countingSortPays(7, 7, 1));
  EXPECT_TRUE(countingSortPays(0, 65535, 100000));
  EXPECT_FALSE(countingSortPays(0, 65536, 100000));
  EXPECT_FALSE(countingSortPays(-2147483647 - 1, 2147483647, 2000000000));
}

TEST(CountingSort, WritesTheTextOfTheRadixSort) {
  std::mt19937 random(21);
  std::vector<std::vector<std::int32_t>> lists = {
      {7},
      {0, 0, 0},
      {3, 30, 34, 5, 9, 3, 30, 34, 5, 9, 0, 1, 2},
      // Equivalent values, and near ties between them.
      {1, 11, 111, 1111, 12, 1212, 121, 112, 1, 11, 1212, 12, 0, 1000},
      // Only negative values; and a span around zero.
      randomValues(random, 1000, -300, -200),
      randomValues(random, 5000, -50, 50),
      randomValues(random, 100000, 0, 99),
      randomValues(random, 100000, 0, 9999),
      // The widest span the sort takes, and one at the top of the 32-bit range, where the keys of
      // ten-digit values stand in (the wide order).
      randomValues(random, 200000, 1000000, 1000000 + 65535),
      randomValues(random, 100000, 2147483647 - 20000, 2147483647),
      randomValues(random, 100000, -2147483647 - 1, -2147483647 + 20000),
  };
  for (const std::vector<std::int32_t>& values : lists) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::vector<std::int32_t> counted = values;
    countingSort(counted, *low, *high);
    std::vector<std::int32_t> radix = values;
    radixSort(radix);
    EXPECT_TRUE(joinedText(counted) == joinedText(radix)) << "size " << values.size();
    EXPECT_TRUE(joinedText(counted) == arrangedByStrings(values)) << "size " << values.size();
    std::sort(counted.begin(), counted.end());
    std::sort(radix.begin(), radix.end());
    EXPECT_TRUE(counted == radix) << "size " << values.size();
  }
}

}  // namespace
}  // namespace catorder
