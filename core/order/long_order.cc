// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/long_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace catorder {
namespace {

constexpr std::uint64_t kNonNegative = std::uint64_t{1} << 63;
constexpr std::size_t kKeyDigits = 18;
// A negative value's key holds its digit count and its first digits, this many.
constexpr std::size_t kNegativeKeyDigits = 12;
constexpr std::array<std::uint64_t, kKeyDigits + 1> kPow10 = [] {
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
constexpr std::array<std::uint64_t, kKeyDigits> kRepeat = [] {
  std::array<std::uint64_t, kKeyDigits> repeat{};
  for (std::size_t p = 1; p < kKeyDigits; ++p) {
    for (std::size_t end = p; end <= kKeyDigits; end += p) repeat[p] += kPow10[kKeyDigits - end];
  }
  return repeat;
}();
// Two non-negative values of p and q digits with equal keys agree on p + q - gcd(p, q) digits
// repeated when p + q <= kKeyDigits + 1; a negative value's key holds its first 12 digits.
static_assert(2 * LongLess::kKeyDecides <= kKeyDigits + 1 &&
              LongLess::kKeyDecides <= kNegativeKeyDigits);

// Three-way comparison of the texts a + b and b + a, without joining them: both have p + q
// digits, and split at p and at q each stretch of either text is one stretch of a or of b.
// For non-negative values a + b > b + a exactly when a repeated forever is larger than b
// repeated forever, and a + b == b + a exactly when the two agree on their first
// p + q - gcd(p, q) digits, so this is the order's full rule.
int compareJoined(const char* a, std::size_t p, const char* b, std::size_t q) {
  // Of equal lengths, a + b and b + a first differ where a and b do, and not at all when a and b
  // are the same: one comparison, where lists of many copies of a few values meet most pairs.
  if (p == q) return std::memcmp(a, b, p);
  if (p > q) return -compareJoined(b, q, a, p);
  // p <= q. a + b is a[0, p) b[0, q - p) b[q - p, q); b + a is b[0, p) b[p, q) a[0, p).
  if (const int c = std::memcmp(a, b, p); c != 0) return c;
  if (const int c = std::memcmp(b, b + p, q - p); c != 0) return c;
  return std::memcmp(b + (q - p), a, p);
}

// A negative value's key from its digit count and its first kNegativeKeyDigits digits (padded):
// fewer digits first, then the smaller magnitude, so the key falls as the magnitude grows.
std::uint64_t negativeKey(std::size_t length, std::uint64_t top) {
  return kNonNegative - 1 - ((std::uint64_t{length} << 40) | top);
}

// The number that eight decimal digits form, all eight at once in one 64-bit word (the digits
// are little-endian bytes there): pairs, then fours, then the eight.
static_assert(std::endian::native == std::endian::little);
std::uint64_t eightDigits(const char* digits) {
  std::uint64_t word = 0;
  std::memcpy(&word, digits, sizeof word);
  word -= 0x3030303030303030;
  word = word * 10 + (word >> 8);
  return (((word & 0x000000ff000000ff) * (100 + (std::uint64_t{1000000} << 32))) +
          (((word >> 16) & 0x000000ff000000ff) * (1 + (std::uint64_t{10000} << 32)))) >>
         32;
}

// A division of numbers below 2^60 by a power of ten as one multiplication: the quotient is the
// high word of the product shifted right, plus the fix (for a divisor of 1, whose multiplier,
// 2^64, would not fit). With the shift at floor(log2 d) and the multiplier ceil(2^(64 + shift) /
// d), the multiplier's excess over 2^(64 + shift) / d is below d / 2^(64 + shift) <= 2^-63, which
// below 2^60 never reaches the next whole quotient.
__extension__ using Wide = unsigned __int128;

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

constexpr std::array<KeyPlan, kKeyDigits + 1> kKeyPlans = [] {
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

std::uint64_t divided(std::uint64_t number, const TenPowerDivision& division) {
  const auto high = static_cast<std::uint64_t>(
      (static_cast<Wide>(number) * division.multiplier) >> 64);
  return (high >> division.shift) + division.fix;
}

// The eight bytes from digits as digit values: '0' to '9' become 0 to 9, the first byte lowest.
std::uint64_t digitValues(const char* digits) {
  std::uint64_t word = 0;
  std::memcpy(&word, digits, sizeof word);
  return word ^ 0x3030303030303030;
}

// The number that eight digit values form, the first byte the most significant.
std::uint64_t numberOfValues(std::uint64_t values) {
  values = (values * 10 + (values >> 8)) & 0x00ff00ff00ff00ff;
  values = (values * 100 + (values >> 16)) & 0x0000ffff0000ffff;
  return (values * 10000 + (values >> 32)) & 0xffffffff;
}

}  // namespace

std::uint64_t paddedLongOrderKey(bool negative, const char* digits, std::size_t length) {
  if (negative) return longOrderKey(true, {digits, length});
  assert(length >= 1 && length <= kMaxLongDigits);
  const KeyPlan& plan = kKeyPlans[std::min(length, kKeyDigits)];
  const std::uint64_t last = digitValues(digits + 16) & plan.keep[2];
  const std::uint64_t padded = numberOfValues(digitValues(digits) & plan.keep[0]) * 10000000000 +
                               numberOfValues(digitValues(digits + 8) & plan.keep[1]) * 100 +
                               (last & 0xff) * 10 + ((last >> 8) & 0xff);
  return kNonNegative | (divided(padded, plan.text) * plan.copies + divided(padded, plan.part));
}

std::uint64_t longOrderKey(bool negative, std::string_view digits) {
  assert(!digits.empty() && digits.size() <= kMaxLongDigits);
  assert(digits.size() == 1 || digits[0] != '0');
  const std::size_t length = digits.size();
  if (length >= kKeyDigits) {
    const std::uint64_t head = eightDigits(digits.data()) * 10000000000 +
                               eightDigits(digits.data() + 8) * 100 +
                               static_cast<std::uint64_t>(digits[16] - '0') * 10 +
                               static_cast<std::uint64_t>(digits[17] - '0');
    if (negative) return negativeKey(length, head / kPow10[kKeyDigits - kNegativeKeyDigits]);
    return kNonNegative | head;
  }
  std::uint64_t value = 0;
  for (const char digit : digits) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  if (negative) {
    // Padded with zeros: the key only meets values of its own length there.
    return negativeKey(length, length <= kNegativeKeyDigits
                                   ? value * kPow10[kNegativeKeyDigits - length]
                                   : value / kPow10[length - kNegativeKeyDigits]);
  }
  // The text repeated to kKeyDigits digits: the whole copies by one multiplication, then the
  // first digits of one more.
  const std::size_t rest = kKeyDigits % length;
  const std::uint64_t part = rest == 0 ? 0 : value / kPow10[length - rest];
  return kNonNegative | (value * kRepeat[length] + part);
}

bool LongLess::sameTextByKey(const LongValue& a, const LongValue& b) {
  assert(a.key == b.key);
  return a.length() == b.length() && a.length() <= (a.negative() ? kNegativeKeyDigits : kKeyDigits);
}

bool LongLess::tieLess(const LongValue& a, const LongValue& b) const {
  // Equal keys mean equal signs, and for negative values equal digit counts.
  const char* const digitsA = base_ + a.offset();
  const char* const digitsB = base_ + b.offset();
  if (a.negative()) return std::memcmp(digitsA, digitsB, a.length()) > 0;
  // Texts that agree on their first p + q - gcd(p, q) digits repeated are equivalent, and the
  // keys agree on the first 18: so for p + q <= 19 equal keys settle it.
  if (a.length() + b.length() <= kKeyDigits + 1) return false;
  return compareJoined(digitsA, a.length(), digitsB, b.length()) < 0;
}

}  // namespace catorder
