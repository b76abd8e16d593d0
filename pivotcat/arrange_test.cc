/*
 * Checks the key-based sort and the choice that arrangeList makes between it and the partitions.
 * Results are compared as joined text, since values that tie may stand in either order. The
 * expected text comes from arrangedByStrings, and radixSort is held against quickSort as well.
 */
#include "pivotcat/arrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "core/sort/radix_sort.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::arrangedByStrings;
using testing::joinedText;

std::vector<std::int32_t> radixSorted(std::vector<std::int32_t> values) {
  radixSort(values);
  return values;
}

// quickSort takes an inclusive last index, so an empty list passes -1.
std::string byQuickSort(std::vector<std::int32_t> values) {
  quickSort(values, 0, static_cast<int>(values.size()) - 1);
  return joinedText(values);
}

TEST(RadixSort, WritesTheTextOfThePartitionSort) {
  std::mt19937 random(13);
  for (const std::vector<std::int32_t>& values : testing::radixSortShapes(random)) {
    const std::vector<std::int32_t> sorted = radixSorted(values);
    std::vector<std::int32_t> before = values;
    std::vector<std::int32_t> after = sorted;
    // Both copies are sorted numerically to show that radixSort only reordered the values, which
    // equal texts alone would not prove.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_TRUE(before == after) << "size " << values.size();
    const std::string text = joinedText(sorted);
    EXPECT_TRUE(text == byQuickSort(values)) << "size " << values.size();
    EXPECT_TRUE(text == arrangedByStrings(values)) << "size " << values.size();
  }
}

TEST(ArrangeList, SortsByKeysExactlyWhereNoComparisonCanFail) {
  // With --narrow a non-negative ten-digit value leaves the partitions to decide, errors and
  // all; with it, every list is arranged.
  struct Case {
    std::vector<std::int32_t> values;
    bool acceptedByDefault;
  };
  // Order matters to the partitions: {5, 1000000000} is accepted, its reverse throws. The last
  // list peaks at 999999999, below the limit of 1000000000, so it goes by keys despite its
  // ten-digit negative.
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
    // Starts again from the given order, as the first call may have rearranged the list.
    values = c.values;
    arrangeList(values, true);
    EXPECT_EQ(joinedText(values), expected);
  }
}

}  // namespace
}  // namespace catorder
