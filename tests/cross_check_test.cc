// The two arrangers must write the same text for every input that both accept.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/number_list.h"
#include "paircat/exchange_sort.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::joinedText;

std::string byQuickSort(std::vector<std::int32_t> values) {
  quickSort(values, 0, static_cast<int>(values.size()) - 1);
  return joinedText(values);
}

std::string byExchangeSort(const std::vector<std::int32_t>& values) {
  d = values;
  n = static_cast<std::int32_t>(values.size());
  exchangeSort();
  return joinedText(d);
}

// Lists that both accept: every pair has at most ten digits between them and fits 32 bits.
std::vector<std::vector<std::int32_t>> acceptedByBoth(std::mt19937& random) {
  const std::vector<std::int32_t> family = {12,   1212, 121, 12121, 0,  0,   1,     11, 111,
                                            1111, 9,    99,  999,   -1, -12, -1212, 5,  55};
  std::vector<std::vector<std::int32_t>> lists;
  for (const std::size_t size : {2UL, 3UL, 10UL, 100UL, 1000UL, 2000UL}) {
    lists.push_back(testing::randomValues(random, size, -99999, 9999));
    lists.push_back(testing::randomValues(random, size, 0, 99));
    std::vector<std::int32_t> equivalent;
    std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
    for (std::size_t i = 0; i < size; ++i) equivalent.push_back(family[pick(random)]);
    lists.push_back(equivalent);
  }
  return lists;
}

TEST(CrossCheck, BothSortsWriteTheSameText) {
  std::mt19937 random(4);
  for (const std::vector<std::int32_t>& values : acceptedByBoth(random)) {
    const std::string expected = testing::arrangedByStrings(values);
    EXPECT_EQ(byQuickSort(values), expected) << "size " << values.size();
    EXPECT_EQ(byExchangeSort(values), expected) << "size " << values.size();
  }
}

TEST(CrossCheck, BothSortsFindTheLargestNumber) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const std::vector<std::int32_t> values =
        testing::randomValues(random, static_cast<std::size_t>(round % 7 + 1), 0, 9999);
    const std::string largest = testing::largestByBruteForce(values);
    ASSERT_EQ(byQuickSort(values), largest) << joinedText(values);
    ASSERT_EQ(byExchangeSort(values), largest) << joinedText(values);
  }
}

}  // namespace
}  // namespace catorder
