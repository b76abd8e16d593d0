#include "paircat/exchange_sort.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/concat_key.h"
#include "core/number_list.h"
#include "paircat/exchange_passes.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::joinedText;

std::string sortedText(const std::vector<std::int32_t>& values) {
  d = values;
  n = static_cast<std::int32_t>(values.size());
  exchangeSort();
  return joinedText(d);
}

TEST(ExchangeSort, ArrangesTheExamples) {
  EXPECT_EQ(sortedText({3, 30, 34}), "34330");
  EXPECT_EQ(sortedText({3, 30, 34, 5, 9}), "9534330");
  EXPECT_EQ(sortedText({10, 2}), "210");
  EXPECT_EQ(sortedText({-1, 2}), "2-1");
  EXPECT_EQ(sortedText({-3, -5}), "-3-5");
  EXPECT_EQ(sortedText({0, 0}), "00");
  EXPECT_EQ(sortedText({7}), "7");
  EXPECT_EQ(sortedText({}), "");
}

TEST(ExchangeSort, OnlyThePairsThatMeetDecideAcceptance) {
  // 90000 and 95000 have no 32-bit key; here they never meet.
  EXPECT_EQ(sortedText({90000, 900, 95000}), "9500090090000");
  EXPECT_THROW(sortedText({90000, 95000, 900}), KeyOutOfRange);
  // A lone value is never compared, not even with itself.
  EXPECT_EQ(sortedText({2147483647}), "2147483647");
  EXPECT_THROW(sortedText({21475, 21475}), KeyOutOfRange);
}

TEST(ExchangeSort, MatchesBruteForceOnSmallLists) {
  std::mt19937 random(3);
  for (int round = 0; round < 400; ++round) {
    const auto size = static_cast<std::size_t>(round % 8 + 1);
    const std::vector<std::int32_t> values =
        testing::randomValues(random, size, 0, round % 2 == 0 ? 120 : 9999);
    ASSERT_EQ(sortedText(values), testing::largestByBruteForce(values)) << joinedText(values);
  }
}

TEST(ExchangeSort, ShortValuesMakeTheSameSwapsAsOnePassAfterAnother) {
  // Lists of short values take the interleaved passes; the plain passes are the reference. Equal
  // and equivalent values (1, 11, 1111) show a different swap in the final order.
  std::mt19937 random(8);
  std::vector<std::size_t> sizes(41);
  for (std::size_t size = 0; size < sizes.size(); ++size) sizes[size] = size;
  sizes.push_back(1000);
  for (const std::size_t size : sizes) {
    for (const std::int32_t high : {9, 120, 9999}) {
      const std::vector<std::int32_t> values = testing::randomValues(random, size, 0, high);
      std::vector<std::int32_t> expected = values;
      exchangePasses(expected.data(), static_cast<int>(expected.size()),
                     [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); });
      d = values;
      n = static_cast<std::int32_t>(values.size());
      exchangeSort();
      ASSERT_EQ(d, expected) << "size " << size << ", values up to " << high;
    }
  }
}

}  // namespace
}  // namespace catorder
