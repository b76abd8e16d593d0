// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/long_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

using testing::longListOf;

// Checks the ranking of integers given as decimal text, at lengths no built-in integer holds. The
// pair table builds a two-element list for each case and asks LongLess both ways round, so a tie
// is told apart from a win. The key tests fix longOrderKey by worked values, then use it as the
// reference for paddedLongOrderKey. Less<Key64> serves as an independent reference wherever it
// gives a result, and a last test checks the ordering laws over triples. The random inputs come
// from fixed seeds, so a failure repeats.
enum class First { kA, kB, kEither };

struct OrderCase {
  std::string a;
  std::string b;
  // Names the value written first, which is the greater one under LongLess: kA means less(b, a) is
  // true. For 9 and 34, 934 beats 349, so the case says kA.
  First first;
};

// LongLess on a and b, both ways round.
void expectOrder(const OrderCase& c) {
  SCOPED_TRACE(::testing::Message() << "a = " << c.a << ", b = " << c.b);
  // Both texts go into one list because the comparison is built from that list and takes its
  // values. The indexes below rely on the list keeping the order of the texts.
  const LongList list = longListOf({c.a, c.b});
  const LongLess less(list);
  const LongValue a = list.values()[0];
  const LongValue b = list.values()[1];
  // With kEither both expectations are false, which is how a strict order expresses equivalence.
  // Asking one way round could not tell a tie from a loss.
  EXPECT_EQ(less(a, b), c.first == First::kB);
  EXPECT_EQ(less(b, a), c.first == First::kA);
}

TEST(LongLess, OrdersPairs) {
  // Twenty nines exceed both the key's 18 digits and the largest unsigned 64-bit integer,
  // 18446744073709551615.
  const std::string twenty9s(20, '9');
  const OrderCase cases[] = {
      {"9", "34", First::kA},
      {"3", "30", First::kA},
      {"12", "121", First::kA},
      {"0", "0", First::kEither},
      {"007", "7", First::kEither},
      {"-0", "0", First::kEither},
      {"0", "-1", First::kA},
      {"18446744073709551616", "1844674407370955161", First::kA},
      // Equivalent families, also past the key's digits.
      {"12", "1212", First::kEither},
      {"12", "121212121212121212121212", First::kEither},
      {"1212", "121212121212121212121212", First::kEither},
      {"9", twenty9s, First::kEither},
      {"123123123123123123123", "123", First::kEither},
      // The same first 18 digits repeated; the full rule decides.
      {"1", "1111111111111111112", First::kB},
      {"1", "1111111111111111110", First::kA},
      {"121212121212121212", "12121212121212121213", First::kB},
      {"12", "12121212121212121212121", First::kA},
      {"555555555555555555", "5555555555555555555555555556", First::kB},
      // Of one length: the texts alone decide, and copies are equivalent.
      {"12345678901234567891", "12345678901234567890", First::kA},
      {"12345678901234567890", "12345678901234567890", First::kEither},
      // Negative values: nearest zero first.
      {"-1", "-2", First::kA},
      {"-9", "-10", First::kA},
      {"-" + twenty9s, "-100000000000000000000", First::kA},
      {"-1234567890123", "-1234567890124", First::kA},
      {"-1234567890123000000", "-1234567890123000001", First::kA},
      {"-000123", "-123", First::kEither},
      {"-" + twenty9s, "1", First::kB},
  };
  for (const OrderCase& c : cases) expectOrder(c);
}

TEST(LongOrderKey, IsTheFirst18DigitsOfTheTextRepeated) {
  // Non-negative keys start at 2^63. The 18 repeated digits stay below 10^18, so adding them
  // cannot overflow 64 bits.
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  EXPECT_EQ(longOrderKey(false, "0"), kTop);
  EXPECT_EQ(longOrderKey(false, "7"), kTop + 777777777777777777);
  EXPECT_EQ(longOrderKey(false, "12"), kTop + 121212121212121212);
  // Two whole copies give 14 digits, and the first four digits of a third copy, 1234, fill the
  // remaining places.
  EXPECT_EQ(longOrderKey(false, "1234567"), kTop + 123456712345671234);
  // The text has 17 digits, so the final 1 of the key is the first digit of the second copy.
  EXPECT_EQ(longOrderKey(false, "10000000000000000"), kTop + 100000000000000001);
  EXPECT_EQ(longOrderKey(false, "999999999999999998"), kTop + 999999999999999998);
  // A 19-digit text loses its last digit here, so texts that differ only after the 18th digit can
  // share a key and need the full comparison.
  EXPECT_EQ(longOrderKey(false, "1234567890123456789"), kTop + 123456789012345678);
  // Negative values: below every non-negative one, nearer zero higher.
  EXPECT_LT(longOrderKey(true, "1"), kTop);
  EXPECT_GT(longOrderKey(true, "1"), longOrderKey(true, "2"));
  // These magnitudes differ by one, but their leading digits rank the other way: 999... against
  // 100... . The key must therefore put the shorter negative text higher before its digits count.
  EXPECT_GT(longOrderKey(true, "99999999999999999999"),
            longOrderKey(true, "100000000000000000000"));
}

TEST(LongOrderKey, PaddedIsTheSameWhateverFollowsTheDigits) {
  // Every length about the key's 18 digits and the padded loads' 24 bytes, each followed by
  // digits, which must not count, or by other bytes.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> digit(0, 9);
  for (std::size_t length = 1; length <= 60; ++length) {
    for (int round = 0; round < 40; ++round) {
      // The remainder is 0 to 8, so the first digit is 1 to 9 and the text has no leading zero.
      std::string text(1, static_cast<char>('1' + digit(random) % 9));
      while (text.size() < length) text += static_cast<char>('0' + digit(random));
      // Rounds divisible by four keep the first digit and make the rest one run: zeros when the
      // round is divisible by eight, nines otherwise, such as 7000 or 7999. At length 1 nothing is
      // replaced.
      if (round % 4 == 0) text.replace(1, text.size() - 1, text.size() - 1, round % 8 ? '9' : '0');
      std::string padded = text;
      // The padding begins after the last digit, so kPaddedKeyBytes bytes can be read from any
      // digit of the text without leaving the string.
      for (std::size_t i = 0; i < kPaddedKeyBytes; ++i) {
        padded += round % 2 == 0 ? static_cast<char>('0' + digit(random)) : ' ';
      }
      // The sign is passed apart from the digits, so the same unsigned text serves for both signs.
      for (const bool negative : {false, true}) {
        EXPECT_EQ(paddedLongOrderKey(negative, padded.data(), length), longOrderKey(negative, text))
            << (negative ? "-" : "") << text;
      }
    }
  }
  // The texts whose keys lie at the ends of their lengths' ranges, where a quotient of the key's
  // arithmetic would first be off by one.
  for (std::size_t length = 1; length <= 40; ++length) {
    // For length 3 these are 999, 100, 998 and 1001. The last is one digit longer than length, so
    // the call below passes text.size().
    for (const std::string& text :
         {std::string(length, '9'), "1" + std::string(length - 1, '0'),
          std::string(length - 1, '9') + "8", "1" + std::string(length - 1, '0') + "1"}) {
      const std::string padded = text + std::string(kPaddedKeyBytes, '9');
      EXPECT_EQ(paddedLongOrderKey(false, padded.data(), text.size()), longOrderKey(false, text))
          << text;
    }
  }
  // Zero is a single digit whose repetition is still zero, so sevens leaking in from the padding
  // would raise the key above the expected one.
  const std::string zero = "0" + std::string(kPaddedKeyBytes, '7');
  EXPECT_EQ(paddedLongOrderKey(false, zero.data(), 1), longOrderKey(false, "0"));
}

// Less<Key64> throws when a joined text does not fit its key, as with 2147483647 joined to itself.
// An empty result marks such a pair as having no reference answer, which differs from false.
std::optional<bool> less64(std::int32_t a, std::int32_t b) {
  try {
    return Less<Key64>(a, b);
  } catch (const KeyOutOfRange&) {
    return std::nullopt;
  }
}

TEST(LongLess, AgreesWithLessOn32BitValues) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  std::vector<std::int32_t> values = {0,        1,          9,     10,         12,   121,
                                      1212,     99,         999,   999999999,  -1,   -9,
                                      -10,      -12,        -1212, -999999999, kMax, kMin,
                                      kMin + 1, 1000000000, 95000, 90000,      900,  2147483640};
  std::mt19937 random(7);
  for (int i = 0; i < 40; ++i) {
    // Cycling through 1 to 10 digits gives short values a fair share; one draw over the whole
    // 32-bit range would give almost only nine- and ten-digit values. With i = 2 the range is -999
    // to 999.
    const int digits = i % 10 + 1;
    std::int64_t limit = 1;
    for (int d = 0; d < digits; ++d) limit *= 10;
    std::uniform_int_distribution<std::int64_t> pick(-(limit - 1), limit - 1);
    // Ten-digit draws reach 9999999999, beyond 32 bits, so they are clamped before the narrowing
    // cast.
    values.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(pick(random), kMin, kMax)));
  }
  std::vector<std::string> items;
  for (const std::int32_t value : values) items.push_back(std::to_string(value));
  const LongList list = longListOf(items);
  const LongLess less(list);
  int compared = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The inner loop starts at zero, so both argument orders are compared, and each value with
    // itself.
    for (std::size_t j = 0; j < values.size(); ++j) {
      const std::optional<bool> expected = less64(values[i], values[j]);
      if (!expected) continue;
      ++compared;
      EXPECT_EQ(less(list.values()[i], list.values()[j]), *expected)
          << values[i] << " against " << values[j];
    }
  }
  // Most pairs have 64-bit keys; the check must not pass by skipping them.
  EXPECT_GT(compared, static_cast<int>(values.size() * values.size() / 2));
}

TEST(LongLess, IsAStrictWeakOrder) {
  // Shared prefixes, equivalent families and both signs, so that keys tie often.
  const std::vector<std::string> items = {"12",
                                          "1212",
                                          "121212121212121212121212",
                                          "121",
                                          "1213",
                                          "12121212121212121212121",
                                          "1",
                                          "11",
                                          "1111111111111111112",
                                          "1111111111111111110",
                                          "0",
                                          "000",
                                          "9",
                                          "99",
                                          "98",
                                          "989898989898989898989",
                                          "-1",
                                          "-12",
                                          "-1212",
                                          "-121212121212121",
                                          "-121212121212122",
                                          "-99999999999999999999",
                                          "-100000000000000000000",
                                          "55",
                                          "5555555555555555555555555556",
                                          "5"};
  const LongList list = longListOf(items);
  const LongLess less(list);
  const auto v = list.values();
  // Equivalence is derived from less alone and does not mean equal text: 12 and 1212 are
  // equivalent, as are 0 and 000.
  const auto equivalent = [&](const LongValue& x, const LongValue& y) {
    return !less(x, y) && !less(y, x);
  };
  for (std::size_t i = 0; i < v.size(); ++i) {
    // Irreflexivity: a value that ranked below itself would break the precondition of std::sort.
    EXPECT_FALSE(less(v[i], v[i])) << items[i];
    for (std::size_t j = 0; j < v.size(); ++j) {
      if (less(v[i], v[j])) {
        EXPECT_FALSE(less(v[j], v[i])) << items[i] << ", " << items[j];
      }
      for (std::size_t k = 0; k < v.size(); ++k) {
        // Transitivity, for example 1 below 12 and 12 below 9, so 1 below 9. With 26 items the
        // loops visit 17576 triples, including those that repeat an item.
        if (less(v[i], v[j]) && less(v[j], v[k])) {
          EXPECT_TRUE(less(v[i], v[k])) << items[i] << ", " << items[j] << ", " << items[k];
        }
        // Ties must be transitive too, or the values would not fall into consistent groups. The
        // family 12, 1212 and the 24-digit repetition tests this across the key's 18-digit limit.
        if (equivalent(v[i], v[j]) && equivalent(v[j], v[k])) {
          EXPECT_TRUE(equivalent(v[i], v[k])) << items[i] << ", " << items[j] << ", " << items[k];
        }
      }
    }
  }
}

}  // namespace
}  // namespace catorder
