// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/long_key_sort.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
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
// How far ahead of a bucket's next slot its values are fetched.
constexpr std::size_t kPrefetchAhead = 8;
// A top bucket smaller than this (or than its share of a crew's threads) is sorted whole by one
// thread, without a pass of its own first.
constexpr std::size_t kMinThreadBucket = std::size_t{1} << 12;

// Before, in written order by LongLess.
struct Before {
  const LongLess& less;
  bool operator()(const LongValue& x, const LongValue& y) const {
    return writtenBefore(less, x, y);
  }
};

// Lays the values of `from` into v in written order by their keys alone, stably: first by a
// counting pass on the keys' top bits within their range, with about as many slots as values,
// which leaves each value at most a few places from its own; then an insertion sort, whose
// steps, few now, seldom branch the unforeseen way. REQUIRES: v and from of the same size,
// apart, fewer than kSmallRange values.
void sortByKey(std::span<LongValue> v, std::span<const LongValue> from) {
  std::uint64_t low = ~std::uint64_t{0};
  std::uint64_t high = 0;
  for (const LongValue& value : from) {
    low = std::min(low, writtenLongKey(value));
    high = std::max(high, writtenLongKey(value));
  }
  const int bits = static_cast<int>(std::bit_width(from.size()));
  const int shift = std::max(0, static_cast<int>(std::bit_width(high - low)) - bits);
  const auto slotOf = [&](const LongValue& value) {
    return static_cast<std::size_t>((writtenLongKey(value) - low) >> shift);
  };
  // A size of whole words, which the compiler clears with a few stores rather than a string
  // instruction that is slow to start.
  std::array<std::uint8_t, 80> starts{};
  static_assert(kSmallRange <= 255 && kSmallRange + 1 <= 80);
  for (const LongValue& value : from) ++starts[slotOf(value) + 1];
  const std::size_t slots = std::size_t{1} << bits;
  for (std::size_t slot = 1; slot < slots; ++slot) starts[slot] += starts[slot - 1];
  for (const LongValue& value : from) v[starts[slotOf(value)]++] = value;
  for (std::size_t i = 1; i < v.size(); ++i) {
    const LongValue value = v[i];
    const std::uint64_t key = writtenLongKey(value);
    std::size_t at = i;
    for (; at > 0 && writtenLongKey(v[at - 1]) > key; --at) v[at] = v[at - 1];
    v[at] = value;
  }
}

// True when two neighbours in key order have equal keys but may differ in their texts.
bool tieShows(std::span<const LongValue> v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i].key == v[i - 1].key && !LongLess::sameTextByKey(v[i - 1], v[i])) return true;
  }
  return false;
}

// Sorts a range of fewer than kSmallRange values as std::sort by the full rule does. Every
// sorted order writes the same text unless two equivalent values differ in their texts (9 and
// 99), whose order shows between separators: so the keys alone sort the range, and only where
// such a tie turns up does std::sort sort it again from the order it came in.
void sortSmallRange(std::span<LongValue> v, const LongLess& less) {
  // Sorted already (and an empty range's values may be no array to copy from).
  if (v.size() < 2) return;
  // Room for the range as it came, not cleared first (values are cleared when made): a range
  // takes a few hundred bytes of it, and the sort meets tens of thousands of ranges.
  struct alignas(LongValue) Room {
    std::array<std::byte, sizeof(LongValue) * kSmallRange> bytes;
  };
  Room room;
  std::memcpy(room.bytes.data(), v.data(), v.size_bytes());
  const std::span<const LongValue> before(reinterpret_cast<const LongValue*>(room.bytes.data()),
                                          v.size());
  sortByKey(v, before);
  if (!tieShows(v)) return;
  std::copy(before.begin(), before.end(), v.begin());
  std::sort(v.begin(), v.end(), Before{less});
}

// Where one pass of the radix sort leaves a range: each bucket's values side by side, in
// bucket order. Empty when the range needed no bucketing and is sorted already.
using Buckets = std::array<std::size_t, 256>;

// The written-order keys' least and greatest, and the most digits, of a range.
struct KeyRange {
  std::uint64_t low = ~std::uint64_t{0};
  std::uint64_t high = 0;
  std::size_t longest = 0;

  void add(const KeyRange& other) {
    low = std::min(low, other.low);
    high = std::max(high, other.high);
    longest = std::max(longest, other.longest);
  }
};

// The written-order range of keys between the list's bounds, which are in the forms' order:
// largest first turns them round.
KeyRange writtenRange(const LongList::KeyBounds& bounds) {
  const std::uint64_t low = writtenLongKey(LongValue{.key = bounds.low, .place = 0});
  const std::uint64_t high = writtenLongKey(LongValue{.key = bounds.high, .place = 0});
  return {.low = std::min(low, high), .high = std::max(low, high), .longest = bounds.longest};
}

KeyRange keyRangeOf(std::span<const LongValue> v) {
  KeyRange range;
  for (const LongValue& value : v) {
    range.low = std::min(range.low, writtenLongKey(value));
    range.high = std::max(range.high, writtenLongKey(value));
    range.longest = std::max(range.longest, value.length());
  }
  return range;
}

// The shift that takes a key to its bucket: the eight bits from the highest in which the
// range's keys differ, which spreads the values over their buckets however the keys cluster.
// Negative when no pass is needed: the range is small, or its keys are all equal, and std::sort
// with the full rule (or nothing, for equivalent values) has finished it.
int shiftFor(std::span<LongValue> v, const KeyRange& range, const LongLess& less) {
  if (v.size() < kSmallRange) {
    sortSmallRange(v, less);
    return -1;
  }
  if (range.low == range.high) {
    // All equivalent, as many copies of one short value are: any order will do.
    if (range.longest > LongLess::kKeyDecides) std::sort(v.begin(), v.end(), Before{less});
    return -1;
  }
  return std::max(0, static_cast<int>(std::bit_width(range.low ^ range.high)) - 8);
}

std::size_t bucketOf(const LongValue& value, int shift) {
  return static_cast<std::size_t>((writtenLongKey(value) >> shift) & 0xff);
}

void countBuckets(std::span<const LongValue> v, int shift, Buckets& counts) {
  counts.fill(0);
  for (const LongValue& value : v) ++counts[bucketOf(value, shift)];
}

// Moves every value to its bucket, in place, so the list needs no second array. Buckets fill in
// order: once bucket b is done, finished(b) is called, and the moves never touch it again.
template <class Finished>
void permute(std::span<LongValue> v, int shift, const Buckets& counts, const Finished& finished) {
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
      std::size_t home = bucketOf(value, shift);
      while (home != b) {
        // Each bucket fills from its start: its next slots are fetched ahead of the chain of
        // swaps, which otherwise waits on memory at every step.
        __builtin_prefetch(v.data() + std::min(next[home] + kPrefetchAhead, v.size() - 1), 1);
        std::swap(value, v[next[home]++]);
        home = bucketOf(value, shift);
      }
      v[next[b]++] = value;
    }
    finished(b);
  }
}

void permute(std::span<LongValue> v, int shift, const Buckets& counts) {
  permute(v, shift, counts, [](std::size_t /*bucket*/) {});
}

// One most-significant-digit pass on the written-order keys, eight bits at a time; returns false
// when the range needed none and is sorted already.
bool spread(std::span<LongValue> v, const LongLess& less, Buckets& counts,
            const std::optional<KeyRange>& known = std::nullopt) {
  // The range read only where it is not known: value_or would read it whatever it is given.
  const int shift =
      shiftFor(v, v.size() < kSmallRange ? KeyRange{} : (known ? *known : keyRangeOf(v)), less);
  if (shift < 0) return false;
  countBuckets(v, shift, counts);
  permute(v, shift, counts);
  return true;
}

// As spread up to the moves, with the keys' range and the buckets' counts taken on the crew:
// the shift for the moves, or negative when the range needed no pass and is sorted already.
int countOnCrew(std::span<LongValue> v, const LongLess& less, Buckets& counts, Crew& crew) {
  const auto parts = static_cast<std::size_t>(crew.threads());
  const auto partOf = [&](std::size_t part) {
    return v.subspan(v.size() * part / parts,
                     v.size() * (part + 1) / parts - v.size() * part / parts);
  };
  std::vector<KeyRange> ranges(parts);
  crew.forEachPart(
      parts, [&](std::size_t part, int /*worker*/) { ranges[part] = keyRangeOf(partOf(part)); });
  KeyRange range;
  for (const KeyRange& part : ranges) range.add(part);
  const int shift = shiftFor(v, range, less);
  if (shift < 0) return shift;
  std::vector<Buckets> partCounts(parts);
  crew.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    countBuckets(partOf(part), shift, partCounts[part]);
  });
  counts.fill(0);
  for (const Buckets& part : partCounts) {
    for (std::size_t b = 0; b < 256; ++b) counts[b] += part[b];
  }
  return shift;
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

void radixSort(std::span<LongValue> v, const LongLess& less,
               const std::optional<KeyRange>& known = std::nullopt) {
  Buckets counts;
  if (!spread(v, less, counts, known)) return;
  forEachBucket(v, counts, [&less](std::span<LongValue> bucket) { radixSort(bucket, less); });
}

// The sort on the crew: the top pass's counting on all threads and its moves on one, while the
// others sort each top bucket as soon as the moves are done with it (buckets are done in order,
// and never touched again); a top bucket too large for one thread waits for the moves' end, and
// its second pass's buckets then go to whichever thread is free. Buckets are disjoint, so the
// threads never meet, and the values move as on one thread.
void radixSortOnCrew(std::span<LongValue> v, const LongLess& less, Crew& crew) {
  Buckets counts;
  const int shift = countOnCrew(v, less, counts, crew);
  if (shift < 0) return;
  Buckets starts{};
  for (std::size_t b = 1; b < 256; ++b) starts[b] = starts[b - 1] + counts[b - 1];
  const std::size_t large =
      std::max(kMinThreadBucket, v.size() / static_cast<std::size_t>(crew.threads()));
  std::atomic<std::size_t> done{0};
  crew.forEachPart(1 + 256, [&](std::size_t part, int /*worker*/) {
    if (part == 0) {
      permute(v, shift, counts, [&done](std::size_t b) {
        done.store(b + 1, std::memory_order_release);
        done.notify_all();
      });
      return;
    }
    const std::size_t b = part - 1;
    if (counts[b] < 2 || counts[b] >= large) return;
    // Asleep until the moves are done with the bucket, not spinning on a core that they share.
    for (std::size_t at = done.load(std::memory_order_acquire); at <= b;
         at = done.load(std::memory_order_acquire)) {
      done.wait(at, std::memory_order_acquire);
    }
    radixSort(v.subspan(starts[b], counts[b]), less);
  });
  std::vector<std::span<LongValue>> top;
  for (std::size_t b = 0; b < 256; ++b) {
    if (counts[b] >= large) top.push_back(v.subspan(starts[b], counts[b]));
  }
  std::vector<std::vector<std::span<LongValue>>> split(top.size());
  crew.forEachPart(top.size(), [&](std::size_t b, int /*worker*/) {
    Buckets inner;
    if (spread(top[b], less, inner)) {
      forEachBucket(top[b], inner,
                    [&](std::span<LongValue> bucket) { split[b].push_back(bucket); });
    }
  });
  std::vector<std::span<LongValue>> rest;
  for (const auto& buckets : split) rest.insert(rest.end(), buckets.begin(), buckets.end());
  crew.forEachPart(rest.size(), [&](std::size_t b, int /*worker*/) { radixSort(rest[b], less); });
}

}  // namespace

void longKeySort(LongList& list) {
  // The list's bounds spare the top pass a reading of its own.
  const std::optional<LongList::KeyBounds> bounds = list.bounds();
  radixSort(list.values(), LongLess(list),
            bounds ? std::optional<KeyRange>(writtenRange(*bounds)) : std::nullopt);
}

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
