#include "pivotcat/bucket_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/order/written_order.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

// Each lane's values added in pieces of any size, the lanes in turns: every bucket holds its
// keys lane by lane, each lane's in the order added, across the blocks of its chain (a few
// buckets take hundreds of values), whatever the order of the turns.
TEST(BucketBlocks, GiveEachBucketItsKeysInTheLanesOrder) {
  std::mt19937 random(31);
  const TopDigit digit{12};
  std::vector<std::vector<std::int32_t>> lanes(5);
  for (std::vector<std::int32_t>& lane : lanes) {
    lane = testing::randomValues(random, 3000, -2147483647, 2147483647);
    const std::vector<std::int32_t> near = testing::randomValues(random, 700, 500000000, 500001000);
    lane.insert(lane.end(), near.begin(), near.end());
    std::shuffle(lane.begin(), lane.end(), random);
  }
  lanes[3].clear();
  std::size_t values = 0;
  for (const std::vector<std::int32_t>& lane : lanes) values += lane.size();
  BucketBlocks blocks(digit, lanes.size(), values);
  std::vector<std::size_t> added(lanes.size(), 0);
  for (bool more = true; more;) {
    more = false;
    for (const std::size_t l : {4UL, 0UL, 2UL, 1UL, 3UL}) {
      const std::size_t piece = std::min(lanes[l].size() - added[l], std::size_t{random() % 40});
      blocks.add(l, lanes[l].data() + added[l], piece);
      added[l] += piece;
      more = more || added[l] < lanes[l].size();
    }
  }
  ASSERT_TRUE(blocks.complete());
  EXPECT_EQ(blocks.total(), values);
  std::vector<std::vector<std::uint64_t>> expected(digit.buckets());
  std::int32_t low = lanes[0][0];
  std::int32_t high = low;
  for (const std::vector<std::int32_t>& lane : lanes) {
    for (const std::int32_t value : lane) {
      expected[digit.of(writtenOrderKey(value))].push_back(writtenOrderKey(value));
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  EXPECT_EQ(blocks.low(), low);
  EXPECT_EQ(blocks.high(), high);
  const std::vector<std::size_t> sizes = blocks.sizes();
  std::vector<std::uint64_t> keys(values);
  for (std::size_t b = 0; b < digit.buckets(); ++b) {
    ASSERT_EQ(sizes[b], expected[b].size()) << "bucket " << b;
    ASSERT_EQ(blocks.keysOf(b, keys.data()), sizes[b]);
    ASSERT_TRUE(std::equal(expected[b].begin(), expected[b].end(), keys.begin())) << "bucket " << b;
  }
}

// More values than the blocks were made for: the list is not complete, and nothing is written
// past the pool.
TEST(BucketBlocks, AreNotCompleteWhenTheValuesOverflowThem) {
  std::mt19937 random(32);
  const std::vector<std::int32_t> values = testing::randomValues(random, 400000, 0, 2147483647);
  BucketBlocks blocks(TopDigit{12}, 2, 1000);
  blocks.add(0, values.data(), values.size() / 2);
  blocks.add(1, values.data() + values.size() / 2, values.size() / 2);
  EXPECT_FALSE(blocks.complete());
  EXPECT_EQ(blocks.total(), values.size());
}

// Every bucket's values, bucket after bucket, sorted.
std::vector<std::int32_t> sortedValuesOf(const BucketBlocks& blocks) {
  const std::vector<std::size_t> sizes = blocks.sizes();
  std::vector<std::int32_t> back;
  for (std::size_t b = 0; b < sizes.size(); ++b) {
    std::vector<std::int32_t> bucket(sizes[b]);
    EXPECT_EQ(blocks.valuesOf(b, bucket.data()), sizes[b]);
    back.insert(back.end(), bucket.begin(), bucket.end());
  }
  std::sort(back.begin(), back.end());
  return back;
}

// Without homes, the values find room however unevenly the lanes take them: all of them in
// one lane of many, whose home would have held a share; and each bucket's values come back.
TEST(BucketBlocks, WithoutHomesHoldValuesInAnyShareOfTheLanes) {
  std::mt19937 random(33);
  // Enough values beside the buckets that the other lanes' homes are most of the pool.
  const std::vector<std::int32_t> values = testing::randomValues(random, 2000000, 0, 2147483647);
  BucketBlocks blocks(TopDigit{12}, 15, values.size(), false);
  blocks.add(14, values.data(), values.size() - 10);
  blocks.add(3, values.data() + values.size() - 10, 10);
  ASSERT_TRUE(blocks.complete());
  std::vector<std::int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sortedValuesOf(blocks), sorted);
}

// Pages mapped ahead on other threads while the lanes add (a pool of huge pages: 2 MiB of
// values a lane), and the mapping stopped halfway: every value comes back.
TEST(BucketBlocks, HoldEveryValueWhileTheirPagesAreMappedAhead) {
  std::mt19937 random(34);
  const std::vector<std::int32_t> values =
      testing::randomValues(random, 2000000, -2147483647, 2147483647);
  BucketBlocks blocks(TopDigit{12}, 2, values.size(), false);
  blocks.mapAhead();
  const std::size_t half = values.size() / 2;
  for (std::size_t at = 0; at < half; at += 4096) {
    blocks.add(at / 4096 % 2, values.data() + at, std::min<std::size_t>(4096, half - at));
  }
  blocks.stopMapping();
  blocks.add(1, values.data() + half, values.size() - half);
  ASSERT_TRUE(blocks.complete());
  std::vector<std::int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sortedValuesOf(blocks), sorted);
}

}  // namespace
}  // namespace catorder
