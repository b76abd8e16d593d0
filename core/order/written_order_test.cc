// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/written_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/order/concat_key.h"
#include "core/order/long_order.h"
#include "tests/support/arrangement.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

TEST(WrittenBefore, AsksTheComparisonOnceWithTheOperandsSwapped) {
  // Largest first: a goes before b exactly when less(b, a). The sorts' comparisons, which decide
  // whether a list is accepted and what its error names, are the calls made here.
  std::vector<std::pair<std::int32_t, std::int32_t>> calls;
  const auto recording = [&calls](std::int32_t x, std::int32_t y) {
    calls.emplace_back(x, y);
    return x < y;
  };
  // Each call must record a single pair with the operands the other way round:
  // writtenBefore(recording, 2, 1) asks for (1, 2), finds 1 < 2 and so puts 2 first.
  EXPECT_TRUE(writtenBefore(recording, 2, 1));
  EXPECT_FALSE(writtenBefore(recording, 1, 2));
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 2}, {2, 1}};
  EXPECT_EQ(calls, expected);

  const auto less32 = [](std::int32_t x, std::int32_t y) { return Less<Key32>(x, y); };
  // Less<Key32>(10, 9) compares the joined texts 109 and 910, so 9 is written before 10 although
  // it is the smaller number.
  EXPECT_TRUE(writtenBefore(less32, 9, 10));
  EXPECT_FALSE(writtenBefore(less32, 10, 9));
  try {
    // The operands arrive swapped, so the message names 95000 first; the joined key 9500090000 is
    // above 2147483647.
    static_cast<void>(writtenBefore(less32, 90000, 95000));
    ADD_FAILURE() << "no KeyOutOfRange";
  } catch (const KeyOutOfRange& error) {
    EXPECT_STREQ(error.what(),
                 "cannot compare 95000 and 90000: '9500090000' is outside the 32-bit key range "
                 "(leave out --narrow)");
  }
}

// Values at the keys' edges and of every length, and the short ones among them.
std::vector<std::int32_t> someValues(std::mt19937& random) {
  std::vector<std::int32_t> values = testing::boundaryValues();
  for (int i = 0; i < 300; ++i) values.push_back(testing::valueOfAnyLength(random));
  for (int i = 0; i < 100; ++i) values.push_back(testing::randomValues(random, 1, -9999, 9999)[0]);
  return values;
}

TEST(WrittenOrderKeys, AscendInWrittenOrderAndGiveTheValueBack) {
  std::mt19937 random(21);
  const std::vector<std::int32_t> values = someValues(random);
  const auto lessWide = [](std::int32_t x, std::int32_t y) { return LessWide(x, y); };
  const auto less32 = [](std::int32_t x, std::int32_t y) { return Less<Key32>(x, y); };
  // Both ends are excluded. The guard keeps long pairs away from Less<Key32>, which throws for
  // them as it does for 90000 and 95000 above.
  const auto isShort = [](std::int32_t v) { return v > -kShortLimit && v < kShortLimit; };
  for (const std::int32_t a : values) {
    // A key must lead back to its value: the counting sort orders keys alone and then reads the
    // values out of them.
    ASSERT_EQ(valueOfWrittenOrderKey(writtenOrderKey(a)), a);
    ASSERT_EQ(valueOfSignedWrittenOrderKey(signedWrittenOrderKey(a)), a);
    if (isShort(a)) {
      ASSERT_EQ(valueOfWrittenShortKey(writtenShortKey(a)), a);
    }
    for (const std::int32_t b : values) {
      SCOPED_TRACE(::testing::Message() << "a = " << a << ", b = " << b);
      const bool aFirst = writtenBefore(lessWide, a, b);
      // Neither goes first when both joined texts agree: 12 and 1212 give 121212 either way round.
      const bool equivalent = !aFirst && !writtenBefore(lessWide, b, a);
      const std::uint64_t keyA = writtenOrderKey(a);
      const std::uint64_t keyB = writtenOrderKey(b);
      // Without their low kOrderKeyDigitBits bits, two keys are equal exactly when the values are
      // equivalent. Those low bits must still tell 12 from 1212, or the round trip above could not
      // give each back.
      ASSERT_EQ(equivalent, keyA >> kOrderKeyDigitBits == keyB >> kOrderKeyDigitBits);
      // Equivalent values are left out: their keys may differ in the low bits while aFirst is
      // false.
      if (!equivalent) {
        ASSERT_EQ(keyA < keyB, aFirst);
      }
      // This holds for equivalent values too, so sorting by either form of the key gives the same
      // order.
      ASSERT_EQ(signedWrittenOrderKey(a) < signedWrittenOrderKey(b), keyA < keyB);
      if (isShort(a) && isShort(b)) {
        const bool aFirstShort = writtenBefore(less32, a, b);
        const bool equivalentShort = !aFirstShort && !writtenBefore(less32, b, a);
        const std::int32_t shortA = writtenShortKey(a);
        const std::int32_t shortB = writtenShortKey(b);
        ASSERT_EQ(equivalentShort, shortA >> kShortKeyDigitBits == shortB >> kShortKeyDigitBits);
        if (!equivalentShort) {
          ASSERT_EQ(shortA < shortB, aFirstShort);
        }
      }
    }
  }
}

TEST(WrittenOrderKeys, LongKeysAscendInWrittenOrderWhereTheyDiffer) {
  std::mt19937 random(22);
  std::vector<std::string> items = {"0", "12", "1212", "121", "9", "99", "-1", "-12", "-1212"};
  for (int i = 0; i < 150; ++i) {
    std::string digits(std::uniform_int_distribution<std::size_t>(1, 40)(random), '0');
    for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
    digits[0] = static_cast<char>('1' + random() % 9);
    items.push_back(random() % 4 == 0 ? "-" + digits : digits);
  }
  const LongList list = testing::longListOf(items);
  const LongLess less(list);
  // Counts ordered pairs, (a, b) and (b, a) separately: 9 + 150 items make 25,281 pairs, and more
  // than 12,640 of them must have differing keys.
  int differing = 0;
  for (const LongValue& a : list.values()) {
    for (const LongValue& b : list.values()) {
      // Equal keys do not settle the order, which is then left to the full comparison; this also
      // skips a value paired with itself.
      if (writtenLongKey(a) == writtenLongKey(b)) continue;
      ++differing;
      ASSERT_EQ(writtenLongKey(a) < writtenLongKey(b), writtenBefore(less, a, b))
          << list.digits(a) << " against " << list.digits(b);
    }
  }
  // The check must not pass by skipping the pairs.
  EXPECT_GT(differing, static_cast<int>(items.size() * items.size() / 2));
}

}  // namespace
}  // namespace catorder
