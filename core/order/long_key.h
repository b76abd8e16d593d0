// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_LONG_KEY_H_
#define CATORDER_CORE_ORDER_LONG_KEY_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace catorder {

// The 64-bit key of a value of any length, for the order of core/order/long_order.h: a value whose
// key is larger belongs first; equal keys need the full rule. A non-negative value's key is 2^63
// plus the first 18 digits of its text repeated; a negative value's key is below 2^63, from its
// digit count and first 12 digits.
// REQUIRES: digits has no leading zero unless it is "0", and 1 to kMaxLongDigits digits.
[[nodiscard]] std::uint64_t longOrderKey(bool negative, std::string_view digits);

// How many bytes paddedLongOrderKey reads from its digits on, whatever the value's length.
inline constexpr std::size_t kPaddedKeyBytes = 24;

// longOrderKey(negative, {digits, length}), made without a branch on the length for the
// non-negative values that most lists hold: it loads kPaddedKeyBytes bytes from digits, and
// what lies past the value's digits does not matter. Inline: a list makes one for every value
// as it is read.
// REQUIRES: as longOrderKey, and kPaddedKeyBytes bytes readable from digits.
[[nodiscard]] inline std::uint64_t paddedLongOrderKey(bool negative, const char* digits,
                                                      std::size_t length);

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace long_key_detail {

inline constexpr std::uint64_t kNonNegative = std::uint64_t{1} << 63;
inline constexpr std::size_t kKeyDigits = 18;
inline constexpr std::array<std::uint64_t, kKeyDigits + 1> kPow10 = [] {
  std::array<std::uint64_t, kKeyDigits + 1> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
// kRepeat[p] times a text of p digits is that text repeated as often as it fits whole in
// kKeyDigits digits, shifted to the front: 10^(18 - p) + 10^(18 - 2p) + ...
inline constexpr std::array<std::uint64_t, kKeyDigits> kRepeat = [] {
  std::array<std::uint64_t, kKeyDigits> repeat{};
  for (std::size_t p = 1; p < kKeyDigits; ++p) {
    for (std::size_t end = p; end <= kKeyDigits; end += p) repeat[p] += kPow10[kKeyDigits - end];
  }
  return repeat;
}();

__extension__ using Wide = unsigned __int128;

// A division of numbers below 2^60 by a power of ten as one multiplication: the quotient is the
// high word of the product shifted right, plus the fix (for a divisor of 1, whose multiplier,
// 2^64, would not fit). With the shift at floor(log2 d) and the multiplier ceil(2^(64 + shift) /
// d), the multiplier's excess over 2^(64 + shift) / d is below d / 2^(64 + shift) <= 2^-63, which
// below 2^60 never reaches the next whole quotient.
struct TenPowerDivision {
  std::uint64_t multiplier = 0;
  int shift = 0;
  std::uint64_t fix = 0;
};

constexpr TenPowerDivision divisionByTenTo(std::size_t exponent) {
  if (exponent == 0) return {.multiplier = ~std::uint64_t{0}, .shift = 0, .fix = 1};
  const std::uint64_t divisor = kPow10[exponent];
  const int shift = static_cast<int>(std::bit_width(divisor)) - 1;
  const Wide scaled = Wide{1} << (64 + shift);
  return {.multiplier = static_cast<std::uint64_t>((scaled + divisor - 1) / divisor),
          .shift = shift,
          .fix = 0};
}

inline std::uint64_t divided(std::uint64_t number, const TenPowerDivision& division) {
  const auto high =
      static_cast<std::uint64_t>((static_cast<Wide>(number) * division.multiplier) >> 64);
  return (high >> division.shift) + division.fix;
}

// How paddedLongOrderKey makes the key of a text of `used` digits, used up to kKeyDigits (a
// longer text takes its first kKeyDigits, once), from its first three words: a table, so that
// no step branches on the length. The words keep the digits that count, whose number, padded
// with zeros to kKeyDigits digits, divided gives the text; the factor repeats it as often as it
// fits whole, and the first 18 mod used digits of one more copy, the padded number divided
// again, follow.
struct KeyPlan {
  std::array<std::uint64_t, 3> keep{};
  TenPowerDivision text;
  TenPowerDivision part;
  std::uint64_t copies = 0;
};

inline constexpr std::array<KeyPlan, kKeyDigits + 1> kKeyPlans = [] {
  std::array<KeyPlan, kKeyDigits + 1> plans{};
  for (std::size_t used = 1; used <= kKeyDigits; ++used) {
    KeyPlan& plan = plans[used];
    for (std::size_t word = 0; word < 3; ++word) {
      const std::size_t count = std::min<std::size_t>(used - std::min(used, 8 * word), 8);
      plan.keep[word] = count == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
    }
    plan.text = divisionByTenTo(kKeyDigits - used);
    plan.part = divisionByTenTo(kKeyDigits - kKeyDigits % used);
    plan.copies = used == kKeyDigits ? 1 : kRepeat[used];
  }
  return plans;
}();

// The eight bytes from digits as digit values: '0' to '9' become 0 to 9, the first byte lowest.
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t digitValues(const char* digits) {
  std::uint64_t word = 0;
  std::memcpy(&word, digits, sizeof word);
  return word ^ 0x3030303030303030;
}

// The number that eight digit values form, the first byte the most significant.
inline std::uint64_t numberOfValues(std::uint64_t values) {
  values = (values * 10 + (values >> 8)) & 0x00ff00ff00ff00ff;
  values = (values * 100 + (values >> 16)) & 0x0000ffff0000ffff;
  return (values * 10000 + (values >> 32)) & 0xffffffff;
}

}  // namespace long_key_detail

inline std::uint64_t paddedLongOrderKey(bool negative, const char* digits, std::size_t length) {
  using namespace long_key_detail;
  if (negative) return longOrderKey(true, {digits, length});
  assert(length >= 1);
  const KeyPlan& plan = kKeyPlans[std::min(length, kKeyDigits)];
  const std::uint64_t last = digitValues(digits + 16) & plan.keep[2];
  const std::uint64_t padded = numberOfValues(digitValues(digits) & plan.keep[0]) * 10000000000 +
                               numberOfValues(digitValues(digits + 8) & plan.keep[1]) * 100 +
                               (last & 0xff) * 10 + ((last >> 8) & 0xff);
  return kNonNegative | (divided(padded, plan.text) * plan.copies + divided(padded, plan.part));
}

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_LONG_KEY_H_
