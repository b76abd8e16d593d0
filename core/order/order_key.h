// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_ORDER_KEY_H_
#define CATORDER_CORE_ORDER_ORDER_KEY_H_

// The forms of the order that never fail: the wide comparison, and keys per value that sort as
// it does. Less (core/order/concat_key.h) is the order as the programs specify it, at 64 and 32
// bits; where it has a result, each form here agrees with it.

#include <array>
#include <cstdint>

#include "core/order/concat_key.h"

namespace catorder {

// The wide comparison: Less with keys read as 128-bit integers, which every joined text of two
// 32-bit values fits (at most 20 digits and a sign), so it has a result for every pair:
// LessWide(a, b) true means b is written first. A strict weak order on all 32-bit values; where
// Less<Key64> or Less<Key32> has a result, LessWide has the same one.
[[nodiscard]] bool LessWide(std::int32_t a, std::int32_t b);

// The order key: one 64-bit integer per value that sorts as LessWide does, larger for the value
// written first: LessWide(a, b) implies orderKey(a) < orderKey(b). Equivalent values (12 and 1212)
// have keys that differ only in their low kOrderKeyDigitBits bits; any two other values differ
// above them. The key also holds the value, which valueOfOrderKey gives back.
[[nodiscard]] std::uint64_t orderKey(std::int32_t value);
inline constexpr int kOrderKeyDigitBits = 4;

// REQUIRES: key == orderKey(v) for some v; returns v.
[[nodiscard]] std::int32_t valueOfOrderKey(std::uint64_t key);

// Values with |value| < kShortLimit: the joined texts of any two of them have at most eight
// digits and a sign, so Less<Key32> has a result for every pair.
inline constexpr std::int32_t kShortLimit = 10000;

// The short key, a positive 31-bit integer for |value| < kShortLimit: Less<Key32>(a, b) implies
// shortKey(a) < shortKey(b); equivalent values differ only in the low kShortKeyDigitBits bits,
// other values above them. valueOfShortKey gives the value back.
// REQUIRES: -kShortLimit < value < kShortLimit.
[[nodiscard]] std::int32_t shortKey(std::int32_t value);
inline constexpr int kShortKeyDigitBits = 2;

// REQUIRES: key == shortKey(v) for some v; returns v.
[[nodiscard]] std::int32_t valueOfShortKey(std::int32_t key);

// ---------------------------------------------------------------------------------------------
// Implementation: inline, because the sorts compute a key for every value, several times.
//
// Why the keys sort as the texts do. Of two non-negative values a and b, a goes first when the
// text ab reads larger than ba, and that is when a's text repeated without end is larger than
// b's. Two texts repeating with periods p and q that agree on their first p + q - gcd(p, q)
// digits agree everywhere (then both repeat the same gcd-long text), and for values of up to ten
// digits that is at most 10 + 9 - 1 = 18 digits. So the first 18 digits of the repeated text
// (12 -> 121212121212121212), read as an integer below 10^18 < 2^60, order the non-negative
// values exactly, equal exactly for equivalent ones. The key puts those digits above the digit
// count, and both above 2^61. Negative values follow their own rule (the one nearest zero goes
// first, so they sort as integers) and sit below 2^61: the value plus 2^31, shifted up by 30
// bits, so that they spread over the key's top bits as the non-negative ones do, and a radix
// pass on the top bits does not put them all in one bucket.
// The short key is the same with the first eight digits (4 + 3 - 1 = 6 is enough for values of
// up to four digits) and the digit count in two bits, above 2^29; negative values below.

namespace order_key_detail {

using concat_key_detail::digitCount;

__extension__ using Wide = unsigned __int128;

inline constexpr std::array<std::uint64_t, 19> kPow10 = [] {
  std::array<std::uint64_t, 19> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

inline constexpr int kRepeatedDigits = 18;
inline constexpr std::uint64_t kNonNegativeBase = std::uint64_t{1} << 61;
inline constexpr int kNegativeShift = 30;

// The first `digits` digits of a k-digit value's text repeated: value * times + the leading
// digits of value that the last, partial, copy holds. That part is value / 10^j for some j,
// computed as the high half of value * ceil(2^64 / 10^j): exact for every value below 2^32,
// since value times the factor's excess over 2^64 / 10^j stays below 2^64 / 10^j.
struct Repeat {
  std::uint64_t times;
  std::uint64_t leadFactor;  // 0 when the copies fill the digits exactly
};

template <int kDigits>
inline constexpr std::array<Repeat, 11> kRepeat = [] {
  std::array<Repeat, 11> rows{};
  for (int k = 1; k <= 10; ++k) {
    std::uint64_t times = 0;
    for (int at = kDigits - k; at >= 0; at -= k) times += kPow10[static_cast<std::size_t>(at)];
    const int partial = kDigits % k;
    std::uint64_t leadFactor = 0;
    if (partial != 0) {
      const std::uint64_t divisor = kPow10[static_cast<std::size_t>(k - partial)];
      leadFactor = static_cast<std::uint64_t>(((Wide{1} << 64) + divisor - 1) / divisor);
    }
    rows[static_cast<std::size_t>(k)] = {times, leadFactor};
  }
  return rows;
}();

template <int kDigits>
inline std::uint64_t repeatedText(std::uint32_t value, std::uint32_t digits) {
  const Repeat& row = kRepeat<kDigits>[digits];
  return value * row.times + static_cast<std::uint64_t>((Wide{value} * row.leadFactor) >> 64);
}

// The first k digits of an 18-digit number: a division by 10^(18 - k), as the high part of a
// product with ceil(2^s / 10^(18 - k)), s = 60 + ceil(log2 10^(18 - k)): exact for every number
// below 2^60 (Granlund and Montgomery's bound), and the factor fits 64 bits.
struct Leading {
  std::uint64_t factor;
  std::uint32_t shift;
};

inline constexpr std::array<Leading, 16> kLeading = [] {
  std::array<Leading, 16> rows{};
  for (int k = 1; k <= 10; ++k) {
    const std::uint64_t divisor = kPow10[static_cast<std::size_t>(kRepeatedDigits - k)];
    int log2 = 0;
    while ((std::uint64_t{1} << log2) < divisor) ++log2;
    const Wide factor = ((Wide{1} << (60 + log2)) + divisor - 1) / divisor;
    rows[static_cast<std::size_t>(k)] = {static_cast<std::uint64_t>(factor),
                                         static_cast<std::uint32_t>(60 + log2)};
  }
  return rows;
}();

inline constexpr std::int32_t kShortBase = std::int32_t{1} << 29;

}  // namespace order_key_detail

inline bool LessWide(std::int32_t a, std::int32_t b) {
  using namespace order_key_detail;
  if ((a | b) < 0) {
    // A key that starts with a negative value is negative, one that starts with a non-negative
    // value is that value alone; two negative values' keys are the values themselves.
    if (a < 0 && b < 0) return a < b;
    return a < 0;
  }
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  return Wide{ua} * kPow10[digitCount(ub)] + ub < Wide{ub} * kPow10[digitCount(ua)] + ua;
}

inline std::uint64_t orderKey(std::int32_t value) {
  using namespace order_key_detail;
  const auto u = static_cast<std::uint32_t>(value);
  const std::uint32_t digits = digitCount(u);
  const std::uint64_t nonNegative =
      kNonNegativeBase + (repeatedText<kRepeatedDigits>(u, digits) << kOrderKeyDigitBits) + digits;
  const std::uint64_t negative = std::uint64_t{u ^ 0x80000000U} << kNegativeShift;
  // A mask, not a choice: the compiler made the choice a branch, which a list of both signs in
  // no order had the processor guess wrong for every other value.
  const std::uint64_t isNegative = 0 - static_cast<std::uint64_t>(value < 0);
  return (negative & isNegative) | (nonNegative & ~isNegative);
}

inline std::int32_t valueOfOrderKey(std::uint64_t key) {
  using namespace order_key_detail;
  const std::uint64_t above = key - kNonNegativeBase;
  const Leading& row = kLeading[above & ((1U << kOrderKeyDigitBits) - 1)];
  const auto nonNegative =
      static_cast<std::uint32_t>((Wide{above >> kOrderKeyDigitBits} * row.factor) >> row.shift);
  const auto negative = static_cast<std::uint32_t>(key >> kNegativeShift) ^ 0x80000000U;
  return static_cast<std::int32_t>(key < kNonNegativeBase ? negative : nonNegative);
}

inline std::int32_t shortKey(std::int32_t value) {
  using namespace order_key_detail;
  if (value < 0) return (value + kShortLimit) << kShortKeyDigitBits;
  const auto u = static_cast<std::uint32_t>(value);
  const std::uint32_t digits = digitCount(u);
  return kShortBase +
         static_cast<std::int32_t>((repeatedText<8>(u, digits) << kShortKeyDigitBits) + digits - 1);
}

inline std::int32_t valueOfShortKey(std::int32_t key) {
  using namespace order_key_detail;
  if (key < kShortBase) return (key >> kShortKeyDigitBits) - kShortLimit;
  const auto above = static_cast<std::uint32_t>(key - kShortBase);
  const std::uint32_t digits = (above & ((1U << kShortKeyDigitBits) - 1)) + 1;
  return static_cast<std::int32_t>((above >> kShortKeyDigitBits) / kPow10[8 - digits]);
}

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_ORDER_KEY_H_
