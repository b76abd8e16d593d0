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

using long_key_detail::kKeyDigits;
using long_key_detail::kNonNegative;
using long_key_detail::kPow10;
using long_key_detail::kRepeat;
// A negative value's key holds its digit count and its first digits, this many.
constexpr std::size_t kNegativeKeyDigits = 12;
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

}  // namespace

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
