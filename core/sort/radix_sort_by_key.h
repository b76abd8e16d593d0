// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_RADIX_SORT_BY_KEY_H_
#define CATORDER_CORE_SORT_RADIX_SORT_BY_KEY_H_

// A most-significant-digit radix sort of 32-bit values by a 64-bit key, on several threads.
//
// The first pass spreads the list into up to 4096 buckets by the top 12 bits of the keys' range
// (the key less the smallest key, so that keys crowded into a narrow band still spread), from
// the list into a scratch array of the same length: the threads find the range, count, and move
// the values slice by slice, four slices a thread so that one slow thread holds up little. The
// buckets are then sorted by whichever thread is free, back into the list. A bucket that fits
// the cache is copied into entries that hold each key beside its value, so that its keys are
// computed once, and split by about as many buckets as it has entries until the pieces are
// small enough for an insertion sort. A bucket too large for the cache takes one more pass by
// 11 bits first; one that holds more than a thread's share of the list is sorted like the whole
// list, by all threads, on its own. Lists and buckets below kMinParallelSortValues stay on one
// thread. Each pass narrows the keys' range by a factor of 32 or more, and a range of one key
// is left as it is, so the passes end after at most 13 levels whatever the keys.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "core/threads/crew.h"
#include "core/threads/prefault.h"

namespace catorder {

// Lists (and buckets) shorter than this are sorted by the calling thread alone: waking the
// others costs more than they save.
inline constexpr std::size_t kMinParallelSortValues = std::size_t{1} << 17;

// Sorts values in place so that key(value) ascends, on the crew's threads; values with equal
// keys end in any order. key(value) must be a std::uint64_t that depends on the value
// only: it is called several times for each value, from several threads at once. Besides the
// list, the sort holds a scratch array of one std::int32_t a value, 128 KiB a thread and up to
// 2 MiB of counts. A crew of one thread sorts on the calling thread.
// Throws std::bad_alloc when memory cannot hold the scratch.
template <class Key>
requires std::is_invocable_r_v<std::uint64_t, const Key&, std::int32_t>
void radixSortByKey(std::span<std::int32_t> values, const Key& key, Crew& crew);

namespace radix_detail {

struct Entry {
  std::uint64_t key;
  std::int32_t value;
};

// Pieces up to this size are sorted by insertion.
inline constexpr std::size_t kInsertionLimit = 24;
// Buckets up to this size are sorted as entries: two arrays of them fit a core's cache.
inline constexpr std::size_t kEntryLimit = 4096;
// More slices than threads, so that a thread the system keeps waiting holds up only a small part
// of a pass: the others take the rest. Each slice has its own counts (32 KiB), hence the cap.
inline constexpr std::size_t kSlicesPerThread = 4;
inline constexpr std::size_t kMostSlices = 64;
// A slice of the first pass has at least this many values: fewer are not worth a
// thread.
inline constexpr std::size_t kMinSlice = std::size_t{1} << 15;

// Digit bits of the passes: the first, parallel pass; the pass over a bucket too large for the
// cache; the most for a pass over entries, which takes about as many buckets as it has entries,
// so that most pieces hold one or two.
inline constexpr int kTopBits = 12;
inline constexpr int kLargeBucketBits = 11;
inline constexpr int kEntryBits = 12;

// What a digit is: the key less the smallest key, shifted right so that the largest key's digit
// is below 2^bits. shift is 0 when the digits are the whole difference: every bucket then holds
// a single key.
struct Digits {
  std::uint64_t low;
  int shift;
  std::size_t buckets;
  [[nodiscard]] std::size_t of(std::uint64_t key) const {
    return static_cast<std::size_t>((key - low) >> shift);
  }
};

// REQUIRES: low < high.
inline Digits digitsFor(std::uint64_t low, std::uint64_t high, int bits) {
  const auto width = static_cast<int>(std::bit_width(high - low));
  const int shift = width > bits ? width - bits : 0;
  return {low, shift, static_cast<std::size_t>((high - low) >> shift) + 1};
}

inline void insertionSort(Entry* a, std::size_t n) {
  for (std::size_t i = 1; i < n; ++i) {
    const Entry moving = a[i];
    std::size_t j = i;
    for (; j > 0 && a[j - 1].key > moving.key; --j) a[j] = a[j - 1];
    a[j] = moving;
  }
}

// Sorts a[0, n) by key, with spare as room for n more.
inline void sortEntries(Entry* a, Entry* spare, std::size_t n) {
  if (n <= kInsertionLimit) {
    insertionSort(a, n);
    return;
  }
  std::uint64_t low = a[0].key;
  std::uint64_t high = low;
  for (std::size_t i = 1; i < n; ++i) {
    low = std::min(low, a[i].key);
    high = std::max(high, a[i].key);
  }
  if (low == high) return;
  const Digits digits =
      digitsFor(low, high, std::min(kEntryBits, static_cast<int>(std::bit_width(n))));
  // Only the buckets in use are cleared: most calls use far fewer than the arrays hold.
  std::array<std::uint32_t, (std::size_t{1} << kEntryBits) + 1> start;
  std::fill_n(start.begin(), digits.buckets + 1, 0);
  for (std::size_t i = 0; i < n; ++i) ++start[digits.of(a[i].key) + 1];
  for (std::size_t b = 1; b <= digits.buckets; ++b) start[b] += start[b - 1];
  std::array<std::uint32_t, std::size_t{1} << kEntryBits> next;
  std::copy_n(start.begin(), digits.buckets, next.begin());
  for (std::size_t i = 0; i < n; ++i) spare[next[digits.of(a[i].key)]++] = a[i];
  std::copy_n(spare, n, a);
  if (digits.shift == 0) return;
  for (std::size_t b = 0; b < digits.buckets; ++b) {
    const std::size_t size = start[b + 1] - start[b];
    if (size > 1) sortEntries(a + start[b], spare + start[b], size);
  }
}

// A thread's room for sorting one bucket as entries, made on its first bucket.
class EntryRoom {
 public:
  Entry* entries() {
    if (!room_) room_ = std::make_unique_for_overwrite<Entry[]>(2 * kEntryLimit);
    return room_.get();
  }
  Entry* spare() { return entries() + kEntryLimit; }

 private:
  std::unique_ptr<Entry[]> room_;
};

// Sorts src[0, n) by key into dst[0, n); src is left in any order.
template <class Key>
void sortBucket(std::int32_t* src, std::int32_t* dst, std::size_t n, const Key& key,
                EntryRoom& room) {
  if (n <= kEntryLimit) {
    Entry* const entries = room.entries();
    for (std::size_t i = 0; i < n; ++i) entries[i] = {key(src[i]), src[i]};
    sortEntries(entries, room.spare(), n);
    for (std::size_t i = 0; i < n; ++i) dst[i] = entries[i].value;
    return;
  }
  std::uint64_t low = key(src[0]);
  std::uint64_t high = low;
  for (std::size_t i = 1; i < n; ++i) {
    const std::uint64_t k = key(src[i]);
    low = std::min(low, k);
    high = std::max(high, k);
  }
  if (low == high) {
    std::copy_n(src, n, dst);
    return;
  }
  const Digits digits = digitsFor(low, high, kLargeBucketBits);
  std::vector<std::size_t> start(digits.buckets + 1);
  for (std::size_t i = 0; i < n; ++i) ++start[digits.of(key(src[i])) + 1];
  for (std::size_t b = 1; b <= digits.buckets; ++b) start[b] += start[b - 1];
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < n; ++i) dst[next[digits.of(key(src[i]))]++] = src[i];
  if (digits.shift == 0) return;
  for (std::size_t b = 0; b < digits.buckets; ++b) {
    const std::size_t size = start[b + 1] - start[b];
    if (size <= 1) continue;
    sortBucket(dst + start[b], src + start[b], size, key, room);
    std::copy_n(src + start[b], size, dst + start[b]);
  }
}

// Sorts data[0, n) by key in place, with scratch as room for n more values.
template <class Key>
void sortParallel(std::int32_t* data, std::int32_t* scratch, std::size_t n, const Key& key,
                  Crew& crew, std::vector<EntryRoom>& rooms) {
  if (n <= 1) return;
  if (crew.threads() > 1 && n < kMinParallelSortValues) {
    Crew alone(1);
    sortParallel(data, scratch, n, key, alone, rooms);
    return;
  }
  const int threads = crew.threads();
  if (n <= kEntryLimit) {
    sortBucket(data, scratch, n, key, rooms[0]);
    std::copy_n(scratch, n, data);
    return;
  }
  const std::size_t slices = std::clamp<std::size_t>(
      n / kMinSlice, 1,
      std::min(kMostSlices, kSlicesPerThread * static_cast<std::size_t>(threads)));
  const auto sliceBegin = [n, slices](std::size_t slice) { return n * slice / slices; };

  std::vector<std::uint64_t> lows(slices);
  std::vector<std::uint64_t> highs(slices);
  crew.forEachPart(slices, [&](std::size_t slice, int /*worker*/) {
    std::uint64_t low = key(data[sliceBegin(slice)]);
    std::uint64_t high = low;
    for (std::size_t i = sliceBegin(slice) + 1; i < sliceBegin(slice + 1); ++i) {
      const std::uint64_t k = key(data[i]);
      low = std::min(low, k);
      high = std::max(high, k);
    }
    lows[slice] = low;
    highs[slice] = high;
  });
  const std::uint64_t low = *std::min_element(lows.begin(), lows.end());
  const std::uint64_t high = *std::max_element(highs.begin(), highs.end());
  if (low == high) return;
  const Digits digits = digitsFor(low, high, kTopBits);
  const std::size_t buckets = digits.buckets;

  // counts[slice * buckets + b]: first how many values of the slice fall in bucket b, then
  // where the slice's first value of that bucket goes.
  std::vector<std::size_t> counts(slices * buckets);
  crew.forEachPart(slices, [&](std::size_t slice, int /*worker*/) {
    std::size_t* const count = &counts[slice * buckets];
    for (std::size_t i = sliceBegin(slice); i < sliceBegin(slice + 1); ++i)
      ++count[digits.of(key(data[i]))];
  });
  std::vector<std::size_t> start(buckets + 1);
  std::size_t offset = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    start[b] = offset;
    for (std::size_t slice = 0; slice < slices; ++slice) {
      const std::size_t count = counts[slice * buckets + b];
      counts[slice * buckets + b] = offset;
      offset += count;
    }
  }
  start[buckets] = n;
  crew.forEachPart(slices, [&](std::size_t slice, int /*worker*/) {
    std::size_t* const next = &counts[slice * buckets];
    for (std::size_t i = sliceBegin(slice); i < sliceBegin(slice + 1); ++i)
      scratch[next[digits.of(key(data[i]))]++] = data[i];
  });

  // A bucket larger than a thread's share would keep one thread busy while the others wait:
  // it gets all of them afterwards.
  const std::size_t share = n / static_cast<std::size_t>(threads);
  const auto large = [&](std::size_t b) {
    return threads > 1 && digits.shift > 0 && start[b + 1] - start[b] > share;
  };
  crew.forEachPart(buckets, [&](std::size_t b, int worker) {
    const std::size_t size = start[b + 1] - start[b];
    if (size == 0 || large(b)) return;
    if (digits.shift == 0) {
      std::copy_n(scratch + start[b], size, data + start[b]);
    } else {
      sortBucket(scratch + start[b], data + start[b], size, key,
                 rooms[static_cast<std::size_t>(worker)]);
    }
  });
  for (std::size_t b = 0; b < buckets; ++b) {
    if (!large(b)) continue;
    const std::size_t size = start[b + 1] - start[b];
    sortParallel(scratch + start[b], data + start[b], size, key, crew, rooms);
    std::copy_n(scratch + start[b], size, data + start[b]);
  }
}

}  // namespace radix_detail

template <class Key>
requires std::is_invocable_r_v<std::uint64_t, const Key&, std::int32_t>
void radixSortByKey(std::span<std::int32_t> values, const Key& key, Crew& crew) {
  if (values.size() <= 1) return;
  const auto scratch = std::make_unique_for_overwrite<std::int32_t[]>(values.size());
  adviseHugePages(scratch.get(), values.size() * sizeof(std::int32_t));
  std::vector<radix_detail::EntryRoom> rooms(static_cast<std::size_t>(crew.threads()));
  radix_detail::sortParallel(values.data(), scratch.get(), values.size(), key, crew, rooms);
}

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_RADIX_SORT_BY_KEY_H_
