// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/order/order_key.h"
#include "core/order/written_order.h"
#include "tests/support/arrangement.h"
#include "tests/support/direction_scope.h"

namespace catorder {
namespace {

using testing::arrangedByStrings;
using testing::joinedText;
using testing::randomValues;

std::vector<std::int32_t> radixSorted(std::vector<std::int32_t> values, int threads = 1) {
  radixSort(values, threads);
  return values;
}

TEST(RadixSort, NeverLeavesAValueBeforeOneThatGoesFirst) {
  std::mt19937 random(14);
  for (const std::vector<std::int32_t>& values : testing::radixSortShapes(random)) {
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

// A list in written order is told mostly by its values, pair by pair: each list here is in
// order in one direction, or out of it by one pair whose values alone would mislead (of one
// sign and length, of two lengths, of two signs), and must come out arranged either way.
TEST(RadixSort, TellsAListInOrderFromOneOutOfItByOnePair) {
  const std::vector<std::vector<std::int32_t>> lists = {
      {9, 8, 7, 5, 50, 3, 30, 1, 10, 0, -1, -2, -30},
      {9, 7, 8, 5, 50, 3, 30, 1, 10, 0, -1, -2, -30},
      {9, 8, 7, 50, 5, 3, 30, 1, 10, 0, -1, -2, -30},
      {9, 8, 7, 5, 50, 3, 30, 1, 10, -1, 0, -2, -30},
      {9, 8, 7, 5, 50, 3, 30, 1, 10, 0, -2, -1, -30},
      {-30, -2, -1, 0, 10, 1, 30, 3, 50, 5, 7, 8, 9},
      {1000000000, 999999999, 2147483647, 1, -2147483647 - 1},
      {2147483647, 1000000000, 999999999, 1, 0, -1, -2147483647 - 1},
      {1000000000, 2147483647, 999999999, 1, 0, -1, -2147483647 - 1},
  };
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    setDirection(direction);
    const bool reverse = direction == Direction::kSmallestFirst;
    for (const std::vector<std::int32_t>& values : lists) {
      EXPECT_EQ(joinedText(radixSorted(values)),
                arrangedByStrings(values, {.reverse = reverse, .separator = ""}))
          << "reverse " << reverse << ", list starting " << values[0] << ", " << values[1];
    }
  }
  setDirection(Direction::kLargestFirst);
}

// inWrittenOrder looks at long runs of one class (sign and digit count) many values at a time:
// lists in order with runs of hundreds, and the same with one pair swapped or one value of
// another class put in, at a block's edges and within one, against the keys' order.
TEST(InWrittenOrder, TellsLongRunsOfOneClassValueByValue) {
  const auto byKeys = [](const std::vector<std::int32_t>& values) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      if (writtenOrderKey(values[i]) >> kOrderKeyDigitBits < writtenOrderKey(values[i - 1]) >>
          kOrderKeyDigitBits) {
        return false;
      }
    }
    return true;
  };
  std::mt19937 random(23);
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    const testing::DirectionScope scope(direction);
    std::vector<std::int32_t> values;
    for (const auto& [low, high] : {std::pair{100000000, 999999999}, std::pair{100, 999},
                                    std::pair{-999999, -1}, std::pair{0, 9}}) {
      std::uniform_int_distribution<std::int32_t> draw(low, high);
      for (int i = 0; i < 300; ++i) values.push_back(draw(random));
    }
    const std::vector<std::int32_t> inOrder = radixSorted(values);
    ASSERT_TRUE(inWrittenOrder(inOrder));
    for (const std::size_t at :
         {1U, 2U, 31U, 32U, 33U, 64U, 95U, 150U, 299U, 300U, 301U, 650U, 1199U}) {
      std::vector<std::int32_t> swapped = inOrder;
      std::swap(swapped[at - 1], swapped[at]);
      EXPECT_EQ(inWrittenOrder(swapped), byKeys(swapped)) << "pair at " << at;
      for (const std::int32_t stranger : {5, 55555, -7, 1000000000}) {
        std::vector<std::int32_t> mixed = inOrder;
        mixed[at] = stranger;
        EXPECT_EQ(inWrittenOrder(mixed), byKeys(mixed)) << stranger << " at " << at;
      }
    }
  }
}

TEST(RadixSort, ThreadsPutEveryValueWhereOneThreadDoes) {
  // Not only the same text: the passes spread stably by the same digits on any number of
  // threads, so even equivalent values end in the same places. The lists above
  // kMinParallelSortValues take the threads; the near ties fill one first-pass bucket beyond a
  // thread's share, which all threads then sort.
  std::mt19937 random(16);
  std::vector<std::vector<std::int32_t>> lists = testing::radixSortShapes(random);
  lists.push_back(randomValues(random, 300000, -999999999, 999999999));
  lists.push_back(randomValues(random, 300000, 100000000, 999999999));
  std::vector<std::int32_t> any(300000);
  for (std::int32_t& value : any) value = testing::valueOfAnyLength(random);
  lists.push_back(any);
  // Two narrow bands, each such a bucket: all threads sort one, then the other.
  std::vector<std::int32_t> bands = randomValues(random, 160000, 100000000, 100099999);
  const std::vector<std::int32_t> upper = randomValues(random, 160000, 500000000, 500099999);
  bands.insert(bands.end(), upper.begin(), upper.end());
  std::shuffle(bands.begin(), bands.end(), random);
  lists.push_back(bands);
  for (const std::vector<std::int32_t>& values : lists) {
    const std::vector<std::int32_t> oneThread = radixSorted(values);
    for (const int threads : {2, 3, 8}) {
      ASSERT_TRUE(radixSorted(values, threads) == oneThread)
          << "size " << values.size() << ", " << threads << " threads";
    }
  }
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::uint32_t biased(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000U; }
std::int32_t unbiased(std::uint64_t low) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(low) ^ 0x80000000U);
}

// Key forms that use the 64 bits in different ways; the sort must not care.
// Ascending values, in the low 32 bits only.
struct Ascending {
  static constexpr int kTieBits = 0;
  [[nodiscard]] std::uint64_t key(std::int32_t v) const { return biased(v); }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return unbiased(key); }
};
// Descending values, in the high 32 bits only.
struct Descending {
  static constexpr int kTieBits = 0;
  [[nodiscard]] std::uint64_t key(std::int32_t v) const { return std::uint64_t{~biased(v)} << 32; }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return unbiased(~(key >> 32)); }
};
// Distinct values in no order that the values show, over all 64 bits.
struct Scrambled {
  static constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15U;
  // The factor's inverse modulo 2^64, by Newton's iteration (each step doubles the bits right).
  static constexpr std::uint64_t kInverse = [] {
    std::uint64_t inverse = kFactor;
    for (int step = 0; step < 6; ++step) inverse *= 2 - kFactor * inverse;
    return inverse;
  }();
  static_assert(kFactor * kInverse == 1);
  static constexpr int kTieBits = 0;
  [[nodiscard]] std::uint64_t key(std::int32_t v) const { return biased(v) * kFactor; }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return unbiased(key * kInverse); }
};
// Many different values to a key above the tie bits, which may end in any order.
struct Coarse {
  static constexpr int kTieBits = 32;
  [[nodiscard]] std::uint64_t key(std::int32_t v) const {
    return (std::uint64_t{biased(v) % 1000} << 32) | biased(v);
  }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return unbiased(key); }
};

struct NamedList {
  std::string name;
  std::vector<std::int32_t> values;
};

std::vector<NamedList> lists() {
  std::mt19937 random(11);
  std::vector<NamedList> result;
  for (const std::size_t n : {0U, 1U, 2U, 3U, 24U, 25U, 64U, 65U, 100U, 4096U, 4097U, 50000U,
                              65536U, 65537U, 131072U, 300000U}) {
    result.push_back({"random " + std::to_string(n), testing::randomValues(random, n, kMin, kMax)});
  }
  result.push_back({"all equal", std::vector<std::int32_t>(200000, 42)});
  result.push_back({"negative", testing::randomValues(random, 150000, kMin, -1)});
  result.push_back({"small", testing::randomValues(random, 150000, 0, 99)});
  // Nine in ten values in one narrow band, the rest anywhere: one first-pass bucket holds most of
  // the list.
  std::vector<std::int32_t> skewed = testing::randomValues(random, 200000, 0, 49);
  for (std::size_t i = 0; i < skewed.size(); i += 10) {
    skewed[i] = static_cast<std::int32_t>(random());
  }
  result.push_back({"skewed", skewed});
  // A dense cluster of distinct values with the extremes around it: one bucket far above the
  // cache's size, with many keys in it.
  std::vector<std::int32_t> clustered = testing::randomValues(random, 200000, 0, (1 << 20) - 1);
  clustered[0] = kMin;
  clustered[1] = kMax;
  result.push_back({"clustered", clustered});
  std::vector<std::int32_t> sorted = testing::randomValues(random, 150000, kMin, kMax);
  std::sort(sorted.begin(), sorted.end());
  result.push_back({"sorted", sorted});
  return result;
}

template <class Form>
void expectSortedBy(const std::string& formName, const Form& form,
                    const std::vector<NamedList>& inputs) {
  const auto rankOf = [&form](std::int32_t v) { return form.key(v) >> Form::kTieBits; };
  for (const NamedList& list : inputs) {
    // The one right answer up to the order of equal keys, made unique by the value.
    const auto byKeyThenValue = [&](std::int32_t a, std::int32_t b) {
      return rankOf(a) < rankOf(b) || (rankOf(a) == rankOf(b) && a < b);
    };
    std::vector<std::int32_t> expected = list.values;
    std::sort(expected.begin(), expected.end(), byKeyThenValue);
    for (const int threads : {1, 2, 3, 8}) {
      const std::string name =
          formName + " key, " + list.name + ", " + std::to_string(threads) + " threads";
      std::vector<std::int32_t> values = list.values;
      radixSortByKey(values, form, threads);
      ASSERT_TRUE(std::is_sorted(values.begin(), values.end(), [&](std::int32_t a, std::int32_t b) {
        return rankOf(a) < rankOf(b);
      })) << name;
      // The same values: in order by key, and with each key's values in order they are the
      // answer.
      std::sort(values.begin(), values.end(), byKeyThenValue);
      ASSERT_EQ(values, expected) << name;
    }
  }
}

TEST(RadixSortByKey, MatchesStdSortByTheSameKey) {
  const std::vector<NamedList> inputs = lists();
  expectSortedBy("ascending", Ascending{}, inputs);
  expectSortedBy("descending", Descending{}, inputs);
  expectSortedBy("scrambled", Scrambled{}, inputs);
  expectSortedBy("coarse", Coarse{}, inputs);
}

// A form with state of its own: by the distance from a value.
struct ByDistance {
  static constexpr int kTieBits = 32;
  std::int64_t from;
  [[nodiscard]] std::uint64_t distance(std::int32_t v) const {
    const std::int64_t d = v - from;
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
  }
  [[nodiscard]] std::uint64_t key(std::int32_t v) const { return (distance(v) << 32) | biased(v); }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return unbiased(key); }
};

TEST(RadixSortByKey, TakesAFormWithStateOfItsOwn) {
  // Called through a const reference.
  std::vector<std::int32_t> values = {5, -3, 10, 7, 1, 6};
  radixSortByKey(values, ByDistance{6}, 2);
  EXPECT_EQ(values.front(), 6);
  EXPECT_EQ(values.back(), -3);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), [](std::int32_t a, std::int32_t b) {
    return ByDistance{6}.distance(a) < ByDistance{6}.distance(b);
  }));
}

}  // namespace
}  // namespace catorder
