// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/concat_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/arrangement.h"

namespace catorder {
namespace {

using testing::textKey;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Less computed the plain way, through text; empty when a key is out of range.
template <class Key>
std::optional<bool> textLess(std::int32_t a, std::int32_t b) {
  // Both keys are worked out before either is judged, since Less needs both and throws if one is
  // out of range.
  const auto keyOne = textKey<Key>(a, b);
  const auto keyTwo = textKey<Key>(b, a);
  if (!keyOne || !keyTwo) return std::nullopt;
  return *keyOne < *keyTwo;
}

// Turns the exception into an empty optional, so that results compare directly with textLess. Any
// other exception still escapes and fails the test.
template <class Key>
std::optional<bool> fastLess(std::int32_t a, std::int32_t b) {
  try {
    return Less<Key>(a, b);
  } catch (const KeyOutOfRange&) {
    return std::nullopt;
  }
}

// Checks concatKey and Less at both widths, in both argument orders, against the text versions.
void expectAgreesWithText(std::int32_t a, std::int32_t b) {
  // Names the pair in a failure message, which the loops that call this would otherwise leave
  // unknown.
  SCOPED_TRACE(::testing::Message() << "a = " << a << ", b = " << b);
  EXPECT_EQ(concatKey<Key64>(a, b), textKey<Key64>(a, b));
  EXPECT_EQ(concatKey<Key32>(a, b), textKey<Key32>(a, b));
  EXPECT_EQ(fastLess<Key64>(a, b), textLess<Key64>(a, b));
  EXPECT_EQ(fastLess<Key32>(a, b), textLess<Key32>(a, b));
}

TEST(ConcatKey, ReadsTheLongestIntegerPrefix) {
  EXPECT_EQ(concatKey<Key64>(12, 34), 1234);
  EXPECT_EQ(concatKey<Key64>(12, -3), 12);
  EXPECT_EQ(concatKey<Key64>(-5, 3), -53);
  EXPECT_EQ(concatKey<Key64>(-5, -3), -5);
  // Zero counts as one digit, so its scale is 10: (0, 7) gives 0 * 10 + 7 = 7, as the text "07"
  // reads.
  EXPECT_EQ(concatKey<Key64>(0, 0), 0);
  EXPECT_EQ(concatKey<Key64>(0, 7), 7);
  EXPECT_EQ(concatKey<Key64>(kMax, kMin), kMax);
  EXPECT_EQ(concatKey<Key64>(kMin, 0), std::int64_t{-21474836480});
}

TEST(ConcatKey, IsEmptyExactlyOutsideTheWidth) {
  // The 64-bit maximum is 9223372036854775807. 922337203 still fits with the largest tail, while
  // 922337204 is too large even with the smallest ten-digit tail, 1000000000.
  EXPECT_EQ(concatKey<Key64>(922337203, kMax), std::int64_t{9223372032147483647});
  EXPECT_EQ(concatKey<Key64>(922337204, 1000000000), std::nullopt);
  EXPECT_EQ(concatKey<Key64>(-922337203, kMax), std::int64_t{-9223372032147483647});
  EXPECT_EQ(concatKey<Key64>(-922337204, 1000000000), std::nullopt);
  // 2147483647 * 10^10 is about 2.1 * 10^19, beyond even 2^64 (about 1.8 * 10^19), so this reaches
  // the overflow check in concatKey, not just its comparison with the maximum.
  EXPECT_EQ(concatKey<Key64>(kMax, kMax), std::nullopt);
  EXPECT_EQ(concatKey<Key64>(kMin, kMax), std::nullopt);
  EXPECT_EQ(concatKey<Key32>(2, 147483647), kMax);
  EXPECT_EQ(concatKey<Key32>(2, 147483648), std::nullopt);
  // The negative side reaches one further: the magnitude 2147483648 is refused for 2 above but is
  // exactly kMin for -2.
  EXPECT_EQ(concatKey<Key32>(-2, 147483648), kMin);
  EXPECT_EQ(concatKey<Key32>(-2, 147483649), std::nullopt);
  // 2147421474 is below the maximum of 2147483647, and 2147521475 is above it.
  EXPECT_EQ(concatKey<Key32>(21474, 21474), 2147421474);
  EXPECT_EQ(concatKey<Key32>(21475, 21475), std::nullopt);
}

enum class Verdict { kFalse, kTrue, kOutOfRange };

struct LessCase {
  const char* name;
  std::int32_t a;
  std::int32_t b;
  // True in Less(a, b) means that b's text is written first. For 3 and 30, Less(3, 30) asks 330 <
  // 303 and is false, and the swapped call is true: the row reads F, T and 3 goes first.
  Verdict aBeforeB;  // Less(a, b)
  Verdict bBeforeA;  // Less(b, a)
};

void PrintTo(const LessCase& c, std::ostream* os) { *os << c.name; }

template <class Key>
Verdict verdict(std::int32_t a, std::int32_t b) {
  const auto less = fastLess<Key>(a, b);
  if (!less) return Verdict::kOutOfRange;
  return *less ? Verdict::kTrue : Verdict::kFalse;
}

constexpr Verdict F = Verdict::kFalse;
constexpr Verdict T = Verdict::kTrue;
constexpr Verdict X = Verdict::kOutOfRange;

// Each table has its own fixture because the verdict depends on the width: 90000 and 95000 join to
// 9000095000, which is out of range for 32 bits but not for 64.
class Less64Table : public ::testing::TestWithParam<LessCase> {};
class Less32Table : public ::testing::TestWithParam<LessCase> {};

TEST_P(Less64Table, BothOrders) {
  const LessCase& c = GetParam();
  EXPECT_EQ(verdict<Key64>(c.a, c.b), c.aBeforeB);
  EXPECT_EQ(verdict<Key64>(c.b, c.a), c.bBeforeA);
}

TEST_P(Less32Table, BothOrders) {
  const LessCase& c = GetParam();
  EXPECT_EQ(verdict<Key32>(c.a, c.b), c.aBeforeB);
  EXPECT_EQ(verdict<Key32>(c.b, c.a), c.bBeforeA);
}

// Shared by both suites. Names must be unique within a table but may recur in the other, as the
// suite name tells them apart.
auto caseName = [](const ::testing::TestParamInfo<LessCase>& param) {
  return std::string(param.param.name);
};

// F, F marks equivalent values, whose two keys are equal. X always fills both columns, since
// either call needs the same two keys: 1000000000 before 999999999 fits, but 9999999991000000000
// does not.
const LessCase kLess64Cases[] = {
    {"ThreeAndThirty", 3, 30, F, T},
    {"TwelveAnd121", 12, 121, F, T},
    {"TwelveAnd1212Equivalent", 12, 1212, F, F},
    {"ZeroBehindFive", 0, 5, T, F},
    {"TenAndTwo", 10, 2, T, F},
    {"FiveAndMinusThree", 5, -3, F, T},
    {"ZeroAndMinusThree", 0, -3, F, T},
    {"MinusThreeAndMinusFive", -3, -5, F, T},
    {"EqualValues", 7, 7, F, F},
    {"NineNinesTwice", 999999999, 999999999, F, F},
    {"NineNinesAndOne", 999999999, 1, F, T},
    {"LimitsTogether", kMin, kMax, X, X},
    {"MinWithItself", kMin, kMin, F, F},
    {"MaxWithItself", kMax, kMax, X, X},
    {"TenDigitsAndNineNines", 1000000000, 999999999, X, X},
    {"TenDigitsAndEightDigits", kMax, 99999999, T, F},
    {"MinAndNineNines", kMin, 999999999, T, F},
};

// One key that fits is not enough: 21 and 47483647 join to exactly 2147483647, but the other way
// round to 4748364721, so the pair is out of range.
const LessCase kLess32Cases[] = {
    {"ThreeAndThirty", 3, 30, F, T},
    {"TwelveAnd1212Equivalent", 12, 1212, F, F},
    {"FiveAndMinusThree", 5, -3, F, T},
    {"MinusThreeAndMinusFive", -3, -5, F, T},
    {"Largest21474WithItself", 21474, 21474, F, F},
    {"Smallest21475WithItself", 21475, 21475, X, X},
    {"TwoAnd147483647", 2, 147483647, F, T},
    {"TwentyOneAnd47483647", 21, 47483647, X, X},
    {"214748364And7", 214748364, 7, X, X},
    {"FiveDigitNines", 90000, 95000, X, X},
    {"NineDigitsTogether", 9999, 99999, F, F},
    {"MinWithItself", kMin, kMin, F, F},
    {"MinusTwoAnd147483648", -2, 147483648, T, F},
    {"MinusTwoAnd147483649", -2, 147483649, X, X},
};

INSTANTIATE_TEST_SUITE_P(Cases, Less64Table, ::testing::ValuesIn(kLess64Cases), caseName);
INSTANTIATE_TEST_SUITE_P(Cases, Less32Table, ::testing::ValuesIn(kLess32Cases), caseName);

TEST(Less, ThrowsNamingBothValuesAndTheKey) {
  try {
    (void)Less<Key32>(90000, 95000);
    // FAIL leaves the test, so the second half runs only if the first call threw.
    FAIL() << "no KeyOutOfRange";
  } catch (const KeyOutOfRange& error) {
    EXPECT_STREQ(error.what(),
                 "cannot compare 90000 and 95000: '9000095000' is outside the 32-bit key range "
                 "(leave out --narrow)");
  }
  // Here the first key fits, because reading stops at b's minus sign and gives 2147483647. The
  // second key overflows, so the message quotes b's text before a's but still names the values in
  // argument order.
  try {
    (void)Less<Key64>(kMax, kMin);
    FAIL() << "no KeyOutOfRange";
  } catch (const KeyOutOfRange& error) {
    EXPECT_STREQ(error.what(),
                 "cannot compare 2147483647 and -2147483648: '-21474836482147483647' is outside "
                 "the 64-bit key range (leave out --narrow)");
  }
}

TEST(ConcatKey, AgreesWithTextOnBoundaryValues) {
  const std::vector<std::int32_t> edges = {
      0,         1,          -1,         9,           10,          -9,
      -10,       99,         100,        12,          121,         1212,
      3,         30,         21474,      21475,       2,           147483647,
      147483648, 999999999,  -999999999, 1000000000,  -1000000000, 922337203,
      922337204, -922337204, 2147483646, -2147483647, kMax,        kMin,
      214748364, 7,          8,          -2,          99999,       9999};
  for (const std::int32_t a : edges) {
    // Takes every ordered pair, each value with itself included, so both argument orders are
    // covered.
    for (const std::int32_t b : edges) expectAgreesWithText(a, b);
  }
}

TEST(ConcatKey, AgreesWithTextOnRandomPairs) {
  // The fixed seed makes a failing pair come up again on the next run.
  std::mt19937 random(20261220);
  std::uniform_int_distribution<std::int32_t> anyValue(kMin, kMax);
  std::uniform_int_distribution<int> digits(1, 10);
  // Half the values uniform over the type, half with a uniform digit count, so that short
  // values and every key length come up often.
  auto draw = [&] {
    // Under 5 per cent of uniform 32-bit values have eight digits or fewer, so this branch alone
    // would rarely give short keys.
    if (random() % 2 == 0) return anyValue(random);
    const int length = digits(random);
    std::int64_t low = 1;
    for (int i = 1; i < length; ++i) low *= 10;
    // For ten digits low * 10 - 1 is 9999999999, which needs the 64-bit type and the cap at kMax.
    const std::int64_t high = std::min<std::int64_t>(low * 10 - 1, kMax);
    // Must follow the line for high: with low = 1 that gives 9, and only then does the range open
    // to include 0.
    if (length == 1) low = 0;
    std::int64_t value = std::uniform_int_distribution<std::int64_t>(low, high)(random);
    // The magnitude is at most kMax, so the negated value fits 32 bits; kMin itself can come only
    // from the uniform branch.
    if (random() % 2 == 0) value = -value;
    return static_cast<std::int32_t>(value);
  };
  for (int round = 0; round < 200000; ++round) {
    const std::int32_t a = draw();
    const std::int32_t b = draw();
    expectAgreesWithText(a, b);
    // Stops at the first failing pair instead of reporting up to 200000 of them.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace catorder
