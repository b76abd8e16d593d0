#include "paircat/exchange_sort.h"

#include <algorithm>
#include <cstdint>

#include "core/concat_key.h"
#include "core/number_list.h"
#include "paircat/exchange_passes.h"

namespace catorder {
namespace {

// Values of at most four digits, non-negative: every pair of them has both keys within 32 bits
// (at most eight digits), so no comparison can fail, and the keys can be compared without checks.
constexpr auto kShortLimit =
    static_cast<std::int32_t>(concat_key_detail::kPow10[concat_key_detail::kShortDigits<Key32>]);

// A short value with its scale, 10 to the number of its digits.
struct Short {
  std::uint32_t value;
  std::uint32_t scale;
};

Short shortOf(std::int32_t value) {
  const auto magnitude = static_cast<std::uint32_t>(value);
  return {magnitude, static_cast<std::uint32_t>(concat_key_detail::scale(magnitude))};
}

// One comparison of a pass: swaps current and other when Less<Key32>(current, other), without
// a branch, since the outcome follows the data and would defeat prediction.
void compareAndSwap(Short& current, Short& other) {
  const bool swap =
      current.value * other.scale + other.value < other.value * current.scale + current.value;
  const std::uint32_t mask = 0U - static_cast<std::uint32_t>(swap);
  const std::uint32_t valueFlip = (current.value ^ other.value) & mask;
  const std::uint32_t scaleFlip = (current.scale ^ other.scale) & mask;
  current.value ^= valueFlip;
  current.scale ^= scaleFlip;
  other.value ^= valueFlip;
  other.scale ^= scaleFlip;
}

// The exchange sort of short values, kLanes passes at a time. Pass i + 1 needs each value only
// after pass i has compared it, so the passes run as a wavefront: each value after the first
// kLanes goes through pass i, then pass i + 1, and so on. Every pass still compares its value with
// each later position in order, on the values as they stand, so the swaps are exactly those of
// one pass after another; only the interleaving differs, which nothing can observe when no
// comparison can fail. The kLanes chains of comparisons are independent, so they overlap.
void exchangeShortValues(std::int32_t* values, int count) {
  constexpr int kLanes = 8;
  int first = 0;
  for (; first + kLanes < count; first += kLanes) {
    Short current[kLanes];
    current[0] = shortOf(values[first]);
    // The lanes start one after another: lane k begins with the value that passes first to
    // first + k - 1 have left at position first + k.
    for (int lane = 1; lane < kLanes; ++lane) {
      Short other = shortOf(values[first + lane]);
      for (int earlier = 0; earlier < lane; ++earlier) compareAndSwap(current[earlier], other);
      current[lane] = other;
    }
    for (int j = first + kLanes; j < count; ++j) {
      Short other = shortOf(values[j]);
      for (Short& held : current) compareAndSwap(held, other);
      values[j] = static_cast<std::int32_t>(other.value);
    }
    for (int lane = 0; lane < kLanes; ++lane) {
      values[first + lane] = static_cast<std::int32_t>(current[lane].value);
    }
  }
  // The last few passes, one at a time.
  exchangePasses(values + first, count - first,
                 [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); });
}

}  // namespace

void exchangeSort() {
  std::int32_t* const values = d.data();
  const bool allShort = std::all_of(
      values, values + n, [](std::int32_t value) { return value >= 0 && value < kShortLimit; });
  if (allShort) {
    exchangeShortValues(values, n);
    return;
  }
  exchangePasses(values, n, [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); });
}

}  // namespace catorder
