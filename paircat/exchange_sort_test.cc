/*
 * Holds exchangeSort and the key passes under it to independent references: fixed texts, brute
 * force, an arrangement by strings and the plain passes. The sortedText helpers load a list into
 * the globals d and n, sort it there and return the joined text. The sort's results are compared
 * as texts, because equivalent values such as 1 and 11 may come out in either order; the key
 * passes are compared key by key.
 */
#include "paircat/exchange_sort.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/number_list.h"
#include "core/order/concat_key.h"
#include "paircat/exchange_passes.h"
#include "paircat/key_passes.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::joinedText;

// Sets n along with d, since exchangeSort takes the length from n. Replacing both also clears what
// a call that threw has left in d.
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
  // The first comparison already needs 9000095000, beyond 32 bits. In the list above, 900 takes
  // the first place from 90000 and then loses it to 95000, so 90000 meets 900 alone.
  EXPECT_THROW(sortedText({90000, 95000, 900}), KeyOutOfRange);
  // A lone value is never compared, not even with itself.
  EXPECT_EQ(sortedText({2147483647}), "2147483647");
  // Equal values are compared too: 2147521475 is above 2147483647.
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

// Goes round exchangeSort's choice of keys, so that it can serve as its reference; a pair without
// a 32-bit key throws KeyOutOfRange.
std::string plainPassesText(std::vector<std::int32_t> values) {
  exchangePasses(values.data(), static_cast<int>(values.size()),
                 [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); });
  return joinedText(values);
}

std::string sortedText(const std::vector<std::int32_t>& values, bool wide) {
  d = values;
  n = static_cast<std::int32_t>(values.size());
  exchangeSort(wide);
  return joinedText(d);
}

TEST(ExchangeKeyPasses, MakeTheSwapsOfOnePassAfterAnother) {
  // The wavefront against the plain passes on the same integers, at every size around the
  // group's width and with the lowest and the highest key present: identical arrays.
  std::mt19937 random(8);
  auto plain = [](auto keys) {
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      for (std::size_t j = i + 1; j < keys.size(); ++j) {
        if (keys[j] < keys[i]) std::swap(keys[i], keys[j]);
      }
    }
    return keys;
  };
  std::vector<std::size_t> sizes;
  // A wavefront of 32-bit keys has 24 passes on 16-byte lanes and 48 on 32-byte ones; these sizes
  // fall on both sides of each.
  for (std::size_t size = 0; size <= 60; ++size) sizes.push_back(size);
  // More than one group of 384 passes (192 for 64-bit keys), so later groups start where earlier
  // ones left off.
  sizes.push_back(1000);
  for (const std::size_t size : sizes) {
    std::vector<std::int32_t> narrow = testing::randomValues(random, size, -30, 30);
    std::vector<std::int64_t> wide(size);
    // The largest product, (2^32 - 1) * 2^31 = 2^63 - 2^31, still fits the signed key.
    for (std::int64_t& key : wide) key = static_cast<std::int64_t>(random()) * (1L << 31);
    if (size > 3) {
      narrow[2] = std::numeric_limits<std::int32_t>::min();
      wide[1] = std::numeric_limits<std::int64_t>::min();
      // The highest key is also what a pass holds until its first position arrives, so a real one
      // must come through among those fillers.
      narrow[3] = std::numeric_limits<std::int32_t>::max();
      wide[2] = std::numeric_limits<std::int64_t>::max();
    }
    const std::vector<std::int32_t> narrowExpected = plain(narrow);
    const std::vector<std::int64_t> wideExpected = plain(wide);
    exchangeKeyPasses(narrow.data(), narrow.size());
    exchangeKeyPasses(wide.data(), wide.size());
    ASSERT_EQ(narrow, narrowExpected) << "size " << size;
    ASSERT_EQ(wide, wideExpected) << "size " << size;
  }
}

TEST(ExchangeSort, ShortValuesWriteTheTextOfThePlainPasses) {
  // Lists of short values, negative ones too, take the key passes; the plain passes are the
  // reference. Equal and equivalent values (1, 11, 1111) are common.
  std::mt19937 random(8);
  for (const std::size_t size : {0UL, 1UL, 2UL, 23UL, 24UL, 25UL, 100UL, 1000UL}) {
    for (const auto& [low, high] :
         {std::pair{0, 9}, std::pair{-120, 120}, std::pair{-9999, 9999}}) {
      const std::vector<std::int32_t> values = testing::randomValues(random, size, low, high);
      // exchangeSort looks for short values before it looks at wide, so both settings must give
      // the same text.
      for (const bool wide : {false, true}) {
        ASSERT_EQ(sortedText(values, wide), plainPassesText(values))
            << "size " << size << ", values " << low << " to " << high;
      }
    }
  }
}

TEST(ExchangeSort, WideAcceptsEveryListWithTheTextOfThePlainPasses) {
  std::mt19937 random(9);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(round % 40));
    for (std::int32_t& value : values) value = testing::valueOfAnyLength(random);
    const std::string wide = sortedText(values, true);
    EXPECT_EQ(wide, testing::arrangedByStrings(values));
    // Where the plain passes accept the list, the same text.
    std::string plain;
    try {
      plain = plainPassesText(values);
    } catch (const KeyOutOfRange&) {
      // The list has already been held to the string arrangement above.
      continue;
    }
    EXPECT_EQ(wide, plain);
  }
  // Lists that the 32-bit keys reject.
  EXPECT_EQ(sortedText({90000, 95000, 900}, true), "9500090090000");
  EXPECT_EQ(sortedText({21475, 21475}, true), "2147521475");
  // The lowest value is spelled as a difference because 2147483648 does not fit an int.
  EXPECT_EQ(sortedText({2147483647, 2147483647, -2147483647 - 1}, true),
            "21474836472147483647-2147483648");
}

}  // namespace
}  // namespace catorder
