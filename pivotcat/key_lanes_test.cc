#include "pivotcat/key_lanes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/order/written_order.h"
#include "tests/support/arrangement.h"
#include "tests/support/direction_scope.h"

namespace catorder {
namespace {

TEST(KeyLanes, MakeTheKeysAndValuesOfOneValueAtATime) {
  // Every edge of the keys (limits, powers of ten and their neighbours, equivalent families, both
  // signs) and values of every length, in both directions; runs that start off a register's
  // alignment and end on a whole step of the lanes, within one, and short of one.
  std::mt19937 random(41);
  std::vector<std::int32_t> values = testing::boundaryValues();
  for (int i = 0; i < 4000; ++i) values.push_back(testing::valueOfAnyLength(random));
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    const testing::DirectionScope scope(direction);
    for (const std::size_t from : {0UL, 3UL}) {
      for (const std::size_t size :
           {0UL, 1UL, 7UL, 8UL, 15UL, 16UL, 17UL, 40UL, values.size() - from}) {
        std::vector<std::uint64_t> keys(size);
        writtenOrderKeys(values.data() + from, size, keys.data());
        std::vector<std::int32_t> back(size);
        valuesOfWrittenOrderKeys(keys.data(), size, back.data());
        for (std::size_t i = 0; i < size; ++i) {
          ASSERT_EQ(keys[i], writtenOrderKey(values[from + i])) << values[from + i];
          ASSERT_EQ(back[i], values[from + i]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace catorder
