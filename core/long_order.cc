#include "core/long_order.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace catorder {
namespace {

constexpr std::uint64_t kNonNegative = std::uint64_t{1} << 63;
constexpr std::size_t kKeyDigits = 18;
constexpr std::size_t kNegativeKeyDigits = 12;

// Three-way comparison of the texts a + b and b + a, without joining them: both have p + q
// digits, and split at p and at q each stretch of either text is one stretch of a or of b.
// For non-negative values a + b > b + a exactly when a repeated forever is larger than b
// repeated forever, and a + b == b + a exactly when the two agree on their first
// p + q - gcd(p, q) digits, so this is the order's full rule.
int compareJoined(const char* a, std::size_t p, const char* b, std::size_t q) {
  if (p > q) return -compareJoined(b, q, a, p);
  // p <= q. a + b is a[0, p) b[0, q - p) b[q - p, q); b + a is b[0, p) b[p, q) a[0, p).
  if (const int c = std::memcmp(a, b, p); c != 0) return c;
  if (const int c = std::memcmp(b, b + p, q - p); c != 0) return c;
  return std::memcmp(b + (q - p), a, p);
}

}  // namespace

std::uint64_t longOrderKey(bool negative, std::string_view digits) {
  assert(!digits.empty() && digits.size() <= kMaxLongDigits);
  assert(digits.size() == 1 || digits[0] != '0');
  const std::size_t length = digits.size();
  if (negative) {
    // Fewer digits first, then the smaller magnitude: the key falls as the magnitude grows.
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < kNegativeKeyDigits; ++i) {
      head = head * 10 + (i < length ? static_cast<std::uint64_t>(digits[i] - '0') : 0);
    }
    return kNonNegative - 1 - ((std::uint64_t{length} << 40) | head);
  }
  std::uint64_t head = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kKeyDigits; ++i) {
    head = head * 10 + static_cast<std::uint64_t>(digits[at] - '0');
    if (++at == length) at = 0;
  }
  return kNonNegative | head;
}

bool LongLess::tieLess(const LongValue& a, const LongValue& b) const {
  // Equal keys mean equal signs, and for negative values equal digit counts.
  const char* const digitsA = base_ + a.offset();
  const char* const digitsB = base_ + b.offset();
  if (a.negative()) return std::memcmp(digitsA, digitsB, a.length()) > 0;
  return compareJoined(digitsA, a.length(), digitsB, b.length()) < 0;
}

}  // namespace catorder
