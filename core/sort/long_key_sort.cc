// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/long_key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/order/long_order.h"
#include "core/order/written_order.h"

namespace catorder {
namespace {

// Below this many values a range is left to std::sort.
constexpr std::size_t kSmallRange = 64;

// In written order by LongLess, in place: a most-significant-digit radix sort on the written-order
// keys, eight bits at a time from the highest bit in which the range's keys differ, which spreads
// the values over their buckets however the keys cluster. Small ranges, and ranges whose keys are
// all equal, go to std::sort with the full rule. In place, so the list needs no second array.
void radixSort(std::span<LongValue> v, const LongLess& less) {
  const auto before = [&less](const LongValue& x, const LongValue& y) {
    return writtenBefore(less, x, y);
  };
  if (v.size() < kSmallRange) {
    std::sort(v.begin(), v.end(), before);
    return;
  }
  std::uint64_t low = writtenLongKey(v[0]);
  std::uint64_t high = low;
  std::size_t longest = 0;
  for (const LongValue& value : v) {
    low = std::min(low, writtenLongKey(value));
    high = std::max(high, writtenLongKey(value));
    longest = std::max(longest, value.length());
  }
  if (low == high) {
    // All equivalent, as many copies of one short value are: any order will do.
    if (longest <= LongLess::kKeyDecides) return;
    std::sort(v.begin(), v.end(), before);
    return;
  }
  const int shift = std::max(0, static_cast<int>(std::bit_width(low ^ high)) - 8);
  const auto bucketOf = [shift](const LongValue& value) {
    return static_cast<std::size_t>((writtenLongKey(value) >> shift) & 0xff);
  };
  std::array<std::size_t, 256> counts{};
  for (const LongValue& value : v) ++counts[bucketOf(value)];
  std::array<std::size_t, 256> next{};
  std::array<std::size_t, 256> ends{};
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    next[b] = at;
    at += counts[b];
    ends[b] = at;
  }
  // Each value goes straight to its bucket, the one displaced goes on to its own.
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < ends[b]) {
      LongValue value = v[next[b]];
      std::size_t home = bucketOf(value);
      while (home != b) {
        std::swap(value, v[next[home]++]);
        home = bucketOf(value);
      }
      v[next[b]++] = value;
    }
  }
  std::size_t start = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (counts[b] > 1) radixSort(v.subspan(start, counts[b]), less);
    start += counts[b];
  }
}

}  // namespace

void longKeySort(LongList& list) { radixSort(list.values(), LongLess(list)); }

}  // namespace catorder
