// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/long_key_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/order/long_order.h"
#include "core/order/written_order.h"
#include "core/threads/crew.h"

namespace catorder {
namespace {

// Below this many values a range is left to std::sort.
constexpr std::size_t kSmallRange = 64;
// A top bucket smaller than this is sorted whole by one thread, without a pass of its own first.
constexpr std::size_t kMinThreadBucket = std::size_t{1} << 12;

// Before, in written order by LongLess.
struct Before {
  const LongLess& less;
  bool operator()(const LongValue& x, const LongValue& y) const {
    return writtenBefore(less, x, y);
  }
};

// Where one pass of the radix sort leaves a range: each bucket's values side by side, in
// bucket order. Empty when the range needed no bucketing and is sorted already.
using Buckets = std::array<std::size_t, 256>;

// One most-significant-digit pass on the written-order keys, eight bits at a time from the
// highest bit in which the range's keys differ, which spreads the values over their buckets
// however the keys cluster; returns false when the range was small, or its keys all equal, and
// std::sort with the full rule (or nothing, for equivalent values) finished it instead. In place,
// so the list needs no second array.
bool spread(std::span<LongValue> v, const LongLess& less, Buckets& counts) {
  if (v.size() < kSmallRange) {
    std::sort(v.begin(), v.end(), Before{less});
    return false;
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
    if (longest > LongLess::kKeyDecides) std::sort(v.begin(), v.end(), Before{less});
    return false;
  }
  const int shift = std::max(0, static_cast<int>(std::bit_width(low ^ high)) - 8);
  const auto bucketOf = [shift](const LongValue& value) {
    return static_cast<std::size_t>((writtenLongKey(value) >> shift) & 0xff);
  };
  counts.fill(0);
  for (const LongValue& value : v) ++counts[bucketOf(value)];
  Buckets next{};
  Buckets ends{};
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
  return true;
}

// Calls each(bucket) for every bucket of more than one value that spread left.
template <class Each>
void forEachBucket(std::span<LongValue> v, const Buckets& counts, const Each& each) {
  std::size_t start = 0;
  for (const std::size_t count : counts) {
    if (count > 1) each(v.subspan(start, count));
    start += count;
  }
}

void radixSort(std::span<LongValue> v, const LongLess& less) {
  Buckets counts;
  if (!spread(v, less, counts)) return;
  forEachBucket(v, counts, [&less](std::span<LongValue> bucket) { radixSort(bucket, less); });
}

// The sort on the crew: the top pass on this thread, the second on the top buckets at once, and
// then every bucket left by whichever thread is free. Buckets are disjoint, so the threads never
// meet.
void radixSortOnCrew(std::span<LongValue> v, const LongLess& less, Crew& crew) {
  Buckets counts;
  if (!spread(v, less, counts)) return;
  std::vector<std::span<LongValue>> top;
  forEachBucket(v, counts, [&top](std::span<LongValue> bucket) { top.push_back(bucket); });
  std::vector<std::vector<std::span<LongValue>>> split(top.size());
  crew.forEachPart(top.size(), [&](std::size_t b, int /*worker*/) {
    Buckets inner;
    if (top[b].size() < kMinThreadBucket) {
      split[b].push_back(top[b]);
    } else if (spread(top[b], less, inner)) {
      forEachBucket(top[b], inner,
                    [&](std::span<LongValue> bucket) { split[b].push_back(bucket); });
    }
  });
  std::vector<std::span<LongValue>> rest;
  for (const auto& buckets : split) rest.insert(rest.end(), buckets.begin(), buckets.end());
  crew.forEachPart(rest.size(), [&](std::size_t b, int /*worker*/) { radixSort(rest[b], less); });
}

}  // namespace

void longKeySort(LongList& list) { radixSort(list.values(), LongLess(list)); }

void longKeySort(LongList& list, int threads) {
  if (threads <= 1 || list.size() < kMinParallelSortValues) {
    longKeySort(list);
    return;
  }
  Crew crew(threads);
  longKeySort(list, crew);
}

void longKeySort(LongList& list, Crew& crew) {
  radixSortOnCrew(list.values(), LongLess(list), crew);
}

}  // namespace catorder
