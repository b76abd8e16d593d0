// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_CONCAT_KEY_H_
#define CATORDER_CORE_ORDER_CONCAT_KEY_H_

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/base/failure.h"

namespace catorder {

// The two key widths: pivotcat compares 64-bit keys, paircat 32-bit keys.
using Key64 = std::int64_t;
using Key32 = std::int32_t;

// The integer that the decimal text of a followed by the decimal text of b reads as, taking the
// longest prefix that is an integer (so for a negative b the reading stops at b's minus sign):
// (12, 34) -> 1234, (12, -3) -> 12, (-5, 3) -> -53, (-5, -3) -> -5.
// Empty when that integer lies outside the range of Key.
template <std::signed_integral Key>
[[nodiscard]] std::optional<Key> concatKey(std::int32_t a, std::int32_t b);

// Thrown by Less when a key it needs lies outside the range of its width: the order is never
// decided on a wrapped or clamped key.
class KeyOutOfRange : public Failure {
 public:
  KeyOutOfRange(std::int32_t a, std::int32_t b, std::int32_t first, std::int32_t second, int bits);
};

// Less(a, b) true means b is written first, before a: concatKey(a, b) < concatKey(b, a), so b's
// text then a's reads as the larger number. No sort reads it to decide which value goes first:
// they ask writtenBefore (core/order/written_order.h), the one place that holds the direction.
// On all values whose keys are in range this is a strict weak order. Non-negative values come
// first, ordered so that their joined text is the largest number; negative values follow, the one
// nearest zero first. Equivalent values (12 and 1212) give the same text in either order.
// Throws KeyOutOfRange when either key is outside the range of Key.
template <std::signed_integral Key>
[[nodiscard]] bool Less(std::int32_t a, std::int32_t b);

// ---------------------------------------------------------------------------------------------
// Implementation: inline, because the sorts call Less in their innermost loops.

namespace concat_key_detail {

inline constexpr std::array<std::uint64_t, 11> kPow10 = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};

// All values of one bit width have one digit count, or two with a power of ten between them.
struct DigitsRow {
  std::uint32_t fewer;      // digits of the row's smallest values
  std::uint64_t threshold;  // values from here on have one digit more
};

inline constexpr std::array<DigitsRow, 33> kDigitsByBitWidth = [] {
  std::array<DigitsRow, 33> rows{};
  auto digitsOf = [](std::uint64_t x) {
    std::uint32_t digits = 1;
    while (x >= 10) {
      x /= 10;
      ++digits;
    }
    return digits;
  };
  for (std::size_t width = 1; width <= 32; ++width) {
    const std::uint32_t fewer = digitsOf(std::uint64_t{1} << (width - 1));
    const std::uint32_t more = digitsOf((std::uint64_t{1} << width) - 1);
    rows[width] = {fewer, more == fewer ? std::uint64_t{1} << 32 : kPow10[fewer]};
  }
  return rows;
}();

// The bit width of x | 1, read from the exponent of its exact double. std::bit_width compiles to
// bsr, whose output register g++ leaves tied to an earlier value: in a loop over many values
// that chains one value's digit count to the last one's, which the conversion does not.
constexpr std::uint32_t bitWidth(std::uint32_t x) {
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(x | 1U));
  return static_cast<std::uint32_t>(bits >> 52) - 1022;
}

constexpr std::uint32_t digitCount(std::uint32_t x) {
  // x | 1 has the digits of x and a bit width of at least 1.
  const DigitsRow& row = kDigitsByBitWidth[bitWidth(x)];
  return row.fewer + static_cast<std::uint32_t>(x >= row.threshold);
}

// 10 to the number of x's digits: the factor that makes room for x's text behind another's.
constexpr std::uint64_t scale(std::uint32_t x) { return kPow10[digitCount(x)]; }

// Two non-negative values with this many digits or fewer each always have keys that fit Key.
template <std::signed_integral Key>
inline constexpr std::uint32_t kShortDigits = std::numeric_limits<Key>::digits10 / 2;

constexpr std::uint64_t magnitude(std::int32_t x) {
  return x < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(x))
               : static_cast<std::uint64_t>(x);
}

// Longer values, negative values and keys out of range: kept out of line so that the common case
// stays small in the sorts' loops (a loop with fewer live values keeps them in registers).
template <std::signed_integral Key>
bool lessChecked(std::int32_t a, std::int32_t b);

extern template bool lessChecked<Key64>(std::int32_t a, std::int32_t b);
extern template bool lessChecked<Key32>(std::int32_t a, std::int32_t b);

}  // namespace concat_key_detail

template <std::signed_integral Key>
std::optional<Key> concatKey(std::int32_t a, std::int32_t b) {
  using namespace concat_key_detail;
  static_assert(sizeof(Key) <= sizeof(std::uint64_t));
  if (b < 0) return a;
  const auto tail = static_cast<std::uint64_t>(b);
  std::uint64_t joined = 0;
  // Overflow check: the joined magnitude can exceed even 64 unsigned bits.
  if (__builtin_mul_overflow(magnitude(a), scale(static_cast<std::uint32_t>(b)), &joined) ||
      __builtin_add_overflow(joined, tail, &joined)) {
    return std::nullopt;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<Key>::max());
  if (a >= 0) {
    if (joined > kMax) return std::nullopt;
    return static_cast<Key>(joined);
  }
  if (joined > kMax + 1) return std::nullopt;
  return static_cast<Key>(-static_cast<Key>(joined - 1) - 1);
}

// Forced inline: the sorts' scans stay tight only when the common case is part of them.
template <std::signed_integral Key>
[[gnu::always_inline]] inline bool Less(std::int32_t a, std::int32_t b) {
  using namespace concat_key_detail;
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  // Worked out ahead of the test below, so that a loop that compares one fixed value with many
  // computes the fixed value's part once.
  const std::uint64_t scaleA = scale(ua);
  const std::uint64_t scaleB = scale(ub);
  // Two non-negative values of kShortDigits or fewer: both keys fit, so the keys compare with no
  // range check.
  constexpr auto kShortLimit = static_cast<std::uint32_t>(kPow10[kShortDigits<Key>]);
  if (ua < kShortLimit && ub < kShortLimit) return ua * scaleB + ub < ub * scaleA + ua;
  return lessChecked<Key>(a, b);
}

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_CONCAT_KEY_H_
