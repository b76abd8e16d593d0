// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/order_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::boundaryValues;
using testing::textLessWide;
using testing::valueOfAnyLength;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

template <class Key>
std::optional<bool> lessIfInRange(std::int32_t a, std::int32_t b) {
  try {
    return Less<Key>(a, b);
  } catch (const KeyOutOfRange&) {
    return std::nullopt;
  }
}

// LessWide against the text reference, and against Less wherever Less has a result, in both
// argument orders.
void expectWideAgrees(std::int32_t a, std::int32_t b) {
  SCOPED_TRACE(::testing::Message() << "a = " << a << ", b = " << b);
  EXPECT_EQ(LessWide(a, b), textLessWide(a, b));
  EXPECT_EQ(LessWide(b, a), textLessWide(b, a));
  for (const auto less : {lessIfInRange<Key64>(a, b), lessIfInRange<Key32>(a, b)}) {
    if (less) {
      EXPECT_EQ(LessWide(a, b), *less);
    }
  }
}

// The order key of a pair against LessWide: the order, and equivalence exactly where the keys
// agree above the digit count.
void expectKeyAgrees(std::int32_t a, std::int32_t b) {
  SCOPED_TRACE(::testing::Message() << "a = " << a << ", b = " << b);
  const std::uint64_t keyA = orderKey(a);
  const std::uint64_t keyB = orderKey(b);
  const bool equivalent = !LessWide(a, b) && !LessWide(b, a);
  EXPECT_EQ(equivalent, (keyA >> kOrderKeyDigitBits) == (keyB >> kOrderKeyDigitBits));
  if (!equivalent) {
    EXPECT_EQ(keyA < keyB, LessWide(a, b));
  }
}

TEST(LessWide, ComparesEveryPairOfBoundaryValues) {
  const std::vector<std::int32_t> edges = boundaryValues();
  for (const std::int32_t a : edges) {
    for (const std::int32_t b : edges) expectWideAgrees(a, b);
  }
}

TEST(LessWide, AgreesWithTextOnRandomPairs) {
  std::mt19937 random(9);
  for (int round = 0; round < 200000 && !HasFailure(); ++round) {
    expectWideAgrees(valueOfAnyLength(random), valueOfAnyLength(random));
  }
}

TEST(LessWide, DecidesThePairsThatNoNarrowerKeyFits) {
  struct Case {
    std::int32_t a, b;
    bool aBeforeB;  // LessWide(b, a): a is written first
  };
  const Case cases[] = {
      {kMax, kMax, false},
      {2147483647, 2147483646, true},
      {1000000000, 1000000001, false},
      {90000, 95000, false},
      {1212121212, 12, false},  // equivalent
      {1000000000, 999999999, false},
      {kMin, kMax, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(LessWide(c.b, c.a), c.aBeforeB);
    EXPECT_EQ(LessWide(c.b, c.a), textLessWide(c.b, c.a));
    EXPECT_EQ(LessWide(c.a, c.b), textLessWide(c.a, c.b));
  }
}

TEST(OrderKey, SortsAsLessWideOnBoundaryValues) {
  const std::vector<std::int32_t> edges = boundaryValues();
  for (const std::int32_t a : edges) {
    for (const std::int32_t b : edges) expectKeyAgrees(a, b);
  }
}

TEST(OrderKey, SortsAsLessWideOnRandomPairsAndNearTies) {
  std::mt19937 random(10);
  for (int round = 0; round < 200000 && !HasFailure(); ++round) {
    const std::int32_t a = valueOfAnyLength(random);
    expectKeyAgrees(a, valueOfAnyLength(random));
    // A near tie: a's text repeated, cut to another length, with a changed last digit.
    if (a > 0) {
      std::string text = std::to_string(a);
      while (text.size() < 20) text += text;
      const std::size_t length = 1 + random() % 10;
      text.resize(length);
      text.back() = static_cast<char>('0' + random() % 10);
      const long long near = std::stoll(text);
      if (near <= kMax) expectKeyAgrees(a, static_cast<std::int32_t>(near));
    }
  }
}

TEST(OrderKey, SortedKeysPutNeighboursInTheirOrder) {
  // Sorted by key, each value against the next: LessWide is transitive, so neighbours that
  // agree make every pair agree.
  std::mt19937 random(11);
  std::vector<std::int32_t> values = boundaryValues();
  for (int i = 0; i < 100000; ++i) values.push_back(valueOfAnyLength(random));
  for (std::int32_t value = -2000; value <= 20000; ++value) values.push_back(value);
  std::sort(values.begin(), values.end(),
            [](std::int32_t a, std::int32_t b) { return orderKey(a) < orderKey(b); });
  for (std::size_t i = 1; i < values.size() && !HasFailure(); ++i) {
    expectKeyAgrees(values[i - 1], values[i]);
  }
}

TEST(OrderKey, GivesTheValueBack) {
  std::mt19937 random(12);
  std::vector<std::int32_t> values = boundaryValues();
  for (int i = 0; i < 200000; ++i) values.push_back(valueOfAnyLength(random));
  for (std::int32_t value = -100000; value <= 100000; ++value) values.push_back(value);
  for (std::int32_t value = kMax; value > kMax - 100000; --value) values.push_back(value);
  for (std::int32_t value = kMin; value < kMin + 100000; ++value) values.push_back(value);
  for (const std::int32_t value : values) {
    ASSERT_EQ(valueOfOrderKey(orderKey(value)), value);
  }
}

TEST(OrderKey, SpreadsNegativeValuesOverTheTopBits) {
  // A radix pass on the top 12 bits must not find every negative value in one bucket.
  auto top = [](std::int32_t value) { return orderKey(value) >> 52; };
  EXPECT_LT(top(kMin), top(-1000000000));
  EXPECT_LT(top(-1000000000), top(-1));
  EXPECT_LT(top(-1), top(0));
}

TEST(ShortKey, SortsEveryShortValueAsLess32) {
  // Every value with |value| < kShortLimit, sorted by key; neighbours agree with Less<Key32>,
  // so all pairs do.
  std::vector<std::int32_t> values;
  for (std::int32_t value = 1 - kShortLimit; value < kShortLimit; ++value) values.push_back(value);
  std::sort(values.begin(), values.end(),
            [](std::int32_t a, std::int32_t b) { return shortKey(a) < shortKey(b); });
  for (std::size_t i = 1; i < values.size(); ++i) {
    const std::int32_t a = values[i - 1];
    const std::int32_t b = values[i];
    const bool equivalent = !Less<Key32>(a, b) && !Less<Key32>(b, a);
    ASSERT_EQ(equivalent,
              (shortKey(a) >> kShortKeyDigitBits) == (shortKey(b) >> kShortKeyDigitBits))
        << a << " and " << b;
    if (!equivalent) {
      ASSERT_TRUE(Less<Key32>(a, b)) << a << " and " << b;
    }
  }
  for (const std::int32_t value : values) {
    ASSERT_GT(shortKey(value), 0);
    ASSERT_EQ(valueOfShortKey(shortKey(value)), value);
  }
}

}  // namespace
}  // namespace catorder
