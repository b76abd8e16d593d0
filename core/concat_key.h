#ifndef CATORDER_CORE_CONCAT_KEY_H_
#define CATORDER_CORE_CONCAT_KEY_H_

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/failure.h"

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

// True when b must be written before a: concatKey(a, b) < concatKey(b, a).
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
    1,         10,         100,         1000,         10000,        100000,
    1000000,   10000000,   100000000,   1000000000,   10000000000};

// Number of decimal digits of x (1 for 0). bit_width * log10(2) guesses floor(log10 x) or one
// less; one table look-up settles it.
constexpr int digitCount(std::uint32_t x) {
  x |= 1U;  // 0 has one digit, like 1
  const int guess = (static_cast<int>(std::bit_width(x)) * 1233) >> 12;
  return guess + 1 - static_cast<int>(x < kPow10[static_cast<std::size_t>(guess)]);
}

constexpr std::uint64_t magnitude(std::int32_t x) {
  return x < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(x))
               : static_cast<std::uint64_t>(x);
}

// Joined texts of at most this many digits always fit the key, whatever the signs.
template <std::signed_integral Key>
inline constexpr int kSafeDigits = std::numeric_limits<Key>::digits10;

template <std::signed_integral Key>
bool lessChecked(std::int32_t a, std::int32_t b);

}  // namespace concat_key_detail

template <std::signed_integral Key>
std::optional<Key> concatKey(std::int32_t a, std::int32_t b) {
  using namespace concat_key_detail;
  static_assert(sizeof(Key) <= sizeof(std::uint64_t));
  if (b < 0) return a;
  const auto tail = static_cast<std::uint64_t>(b);
  const std::uint64_t scale = kPow10[static_cast<std::size_t>(digitCount(static_cast<std::uint32_t>(b)))];
  std::uint64_t joined = 0;
  // Overflow check: the joined magnitude can exceed even 64 unsigned bits.
  if (__builtin_mul_overflow(magnitude(a), scale, &joined) ||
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

template <std::signed_integral Key>
bool Less(std::int32_t a, std::int32_t b) {
  using namespace concat_key_detail;
  if ((a | b) >= 0) {
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    const int digitsA = digitCount(ua);
    const int digitsB = digitCount(ub);
    if (digitsA + digitsB <= kSafeDigits<Key>) {
      return ua * kPow10[static_cast<std::size_t>(digitsB)] + ub <
             ub * kPow10[static_cast<std::size_t>(digitsA)] + ua;
    }
  }
  return lessChecked<Key>(a, b);
}

template <std::signed_integral Key>
bool concat_key_detail::lessChecked(std::int32_t a, std::int32_t b) {
  const std::optional<Key> keyOne = concatKey<Key>(a, b);
  if (!keyOne) throw KeyOutOfRange(a, b, a, b, std::numeric_limits<Key>::digits + 1);
  const std::optional<Key> keyTwo = concatKey<Key>(b, a);
  if (!keyTwo) throw KeyOutOfRange(a, b, b, a, std::numeric_limits<Key>::digits + 1);
  return *keyOne < *keyTwo;
}

}  // namespace catorder

#endif  // CATORDER_CORE_CONCAT_KEY_H_
