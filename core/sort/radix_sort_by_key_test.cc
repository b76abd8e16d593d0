// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/radix_sort_by_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/arrangement.h"

namespace catorder {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::uint32_t biased(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

// Keys that use the 64 bits in different ways; the sort must not care.
struct NamedKey {
  const char* name;
  std::uint64_t (*key)(std::int32_t);
};
const NamedKey kKeys[] = {
    // Ascending values, in the low 32 bits only.
    {"ascending", [](std::int32_t v) -> std::uint64_t { return biased(v); }},
    // Descending values, in the high 32 bits only.
    {"descending", [](std::int32_t v) -> std::uint64_t { return std::uint64_t{~biased(v)} << 32; }},
    // Distinct values in no order that the values show, over all 64 bits.
    {"scrambled", [](std::int32_t v) -> std::uint64_t { return biased(v) * 0x9E3779B97F4A7C15u; }},
    // Many different values to a key: equal keys may end in any order.
    {"coarse", [](std::int32_t v) -> std::uint64_t { return biased(v) % 1000; }},
};

struct NamedList {
  std::string name;
  std::vector<std::int32_t> values;
};

std::vector<NamedList> lists() {
  std::mt19937 random(11);
  std::vector<NamedList> result;
  for (const std::size_t n : {0u, 1u, 2u, 3u, 24u, 25u, 100u, 4096u, 4097u, 50000u, 300000u})
    result.push_back({"random " + std::to_string(n), testing::randomValues(random, n, kMin, kMax)});
  result.push_back({"all equal", std::vector<std::int32_t>(200000, 42)});
  result.push_back({"negative", testing::randomValues(random, 150000, kMin, -1)});
  result.push_back({"small", testing::randomValues(random, 150000, 0, 99)});
  // Nine in ten values in one narrow band, the rest anywhere: one first-pass bucket holds most of
  // the list.
  std::vector<std::int32_t> skewed = testing::randomValues(random, 200000, 0, 49);
  for (std::size_t i = 0; i < skewed.size(); i += 10)
    skewed[i] = static_cast<std::int32_t>(random());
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

TEST(RadixSortByKey, MatchesStdSortByTheSameKey) {
  const std::vector<NamedList> inputs = lists();
  for (const NamedKey& key : kKeys) {
    for (const NamedList& list : inputs) {
      // The one right answer up to the order of equal keys, made unique by the value.
      const auto byKeyThenValue = [&](std::int32_t a, std::int32_t b) {
        return key.key(a) < key.key(b) || (key.key(a) == key.key(b) && a < b);
      };
      std::vector<std::int32_t> expected = list.values;
      std::sort(expected.begin(), expected.end(), byKeyThenValue);
      for (const int threads : {1, 2, 3, 8}) {
        const std::string name = std::string(key.name) + " key, " + list.name + ", " +
                                 std::to_string(threads) + " threads";
        std::vector<std::int32_t> values = list.values;
        Crew crew(threads);
        radixSortByKey(values, key.key, crew);
        ASSERT_TRUE(
            std::is_sorted(values.begin(), values.end(),
                           [&](std::int32_t a, std::int32_t b) { return key.key(a) < key.key(b); }))
            << name;
        // The same values: in order by key, and with each key's values in order they are the
        // answer.
        std::sort(values.begin(), values.end(), byKeyThenValue);
        ASSERT_EQ(values, expected) << name;
      }
    }
  }
}

TEST(RadixSortByKey, TakesAnyCallable) {
  // A functor with state of its own, called through a const reference.
  struct ByDistance {
    std::int64_t from;
    std::uint64_t operator()(std::int32_t v) const {
      const std::int64_t d = v - from;
      return static_cast<std::uint64_t>(d < 0 ? -d : d);
    }
  };
  std::vector<std::int32_t> values = {5, -3, 10, 7, 1, 6};
  Crew crew(2);
  radixSortByKey(values, ByDistance{6}, crew);
  EXPECT_EQ(values.front(), 6);
  EXPECT_EQ(values.back(), -3);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(), [](std::int32_t a, std::int32_t b) {
    return ByDistance{6}(a) < ByDistance{6}(b);
  }));
}

}  // namespace
}  // namespace catorder
