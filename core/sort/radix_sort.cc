// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/radix_sort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "core/order/order_key.h"
#include "core/threads/prefault.h"

// The comparison form: the order key, one 64-bit integer per value that sorts as the wide
// comparison does, so the list can be sorted by its keys' bits instead of by comparisons. The
// keys are not kept for the whole list (that would cost 8 bytes a value on top of the list): the
// first pass spreads the values by the top 12 bits of their keys, computed on the fly, into a
// second array of values; each bucket, cache-sized for any list of uniform keys, is then sorted
// as keys in a small buffer, and the values read back from them into place. A bucket that is
// too large for the buffer (many values with nearly one key) is spread again by the next bits
// that its keys do not share.

namespace catorder {
namespace {

// Ascending in the order that the values are written.
std::uint64_t sortKey(std::int32_t value) { return ~orderKey(value); }
std::int32_t valueOfSortKey(std::uint64_t key) { return valueOfOrderKey(~key); }

// What the sort orders by: the key without its digit count, equal exactly for equivalent values,
// which write the same text in either order and so need no order among themselves. That ends the
// sorting of a bucket as soon as it holds one value or its equivalents, however many.
std::uint64_t rank(std::uint64_t key) { return key >> kOrderKeyDigitBits; }

constexpr std::size_t kBufferKeys = std::size_t{1} << 16;  // two buffers of 512 KiB
constexpr int kMaxDigitBits = 12;
constexpr std::size_t kInsertionLimit = 64;

constexpr std::size_t kMaxBuckets = std::size_t{1} << kMaxDigitBits;

// The buffers of one sort, allocated once: the keys of one bucket, and the bucket bounds of each
// level of spreading (on the heap, since the levels nest).
struct Buffers {
  explicit Buffers(std::size_t count)
      : keys(std::min(count, kBufferKeys)), spare(std::min(count, kBufferKeys)) {}

  std::vector<std::uint64_t> keys;
  std::vector<std::uint64_t> spare;
  std::vector<std::uint32_t> next = std::vector<std::uint32_t>(kMaxBuckets);
  std::vector<std::vector<std::uint32_t>> levels;

  std::uint32_t* bounds(std::size_t level) {
    while (levels.size() <= level) levels.emplace_back(kMaxBuckets + 1);
    return levels[level].data();
  }
};

void insertionSort(std::uint64_t* keys, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint64_t key = keys[i];
    std::size_t j = i;
    for (; j > 0 && rank(keys[j - 1]) > rank(key); --j) keys[j] = keys[j - 1];
    keys[j] = key;
  }
}

// Spreads items from `from` into `to` by the digit (key >> shift) & (2^bits - 1), stably;
// bounds[b] to bounds[b + 1] is then bucket b in `to`.
template <class Item, class KeyOf>
void distribute(const Item* from, Item* to, std::size_t count, int shift, int bits, KeyOf keyOf,
                std::uint32_t* bounds, std::uint32_t* next) {
  const std::size_t buckets = std::size_t{1} << bits;
  const std::uint64_t mask = buckets - 1;
  std::fill(bounds, bounds + buckets + 1, 0U);
  for (std::size_t i = 0; i < count; ++i) ++bounds[((keyOf(from[i]) >> shift) & mask) + 1];
  for (std::size_t b = 1; b <= buckets; ++b) bounds[b] += bounds[b - 1];
  std::copy(bounds, bounds + buckets, next);
  for (std::size_t i = 0; i < count; ++i) {
    const Item item = from[i];
    to[next[(keyOf(item) >> shift) & mask]++] = item;
  }
}

// The digit width and shift for items whose ranks lie in [low, high]: the bits below the ones
// that all of them share, as many as are worth a pass over count items; the shift applies to
// the keys.
struct Digit {
  int shift;
  int bits;
};

Digit nextDigit(std::uint64_t low, std::uint64_t high, std::size_t count) {
  const int differing = static_cast<int>(std::bit_width(low ^ high));
  const int worthwhile = std::max(4, static_cast<int>(std::bit_width(count)));
  const int bits = std::min({differing, kMaxDigitBits, worthwhile});
  return {differing - bits + kOrderKeyDigitBits, bits};
}

// Sorts keys in place, spare as scratch: one pass by the highest bits that differ, the larger
// buckets again, and an insertion sort over everything, which moves keys only within the buckets
// that no pass has split.
void sortKeys(std::uint64_t* keys, std::uint64_t* spare, std::size_t count, Buffers& buffers,
              std::size_t level) {
  if (count <= kInsertionLimit) {
    insertionSort(keys, count);
    return;
  }
  std::uint64_t low = rank(keys[0]);
  std::uint64_t high = low;
  for (std::size_t i = 1; i < count; ++i) {
    low = std::min(low, rank(keys[i]));
    high = std::max(high, rank(keys[i]));
  }
  if (low == high) return;
  const Digit digit = nextDigit(low, high, count);
  std::uint32_t* const bounds = buffers.bounds(level);
  distribute(
      keys, spare, count, digit.shift, digit.bits, [](std::uint64_t key) { return key; }, bounds,
      buffers.next.data());
  std::memcpy(keys, spare, count * sizeof *keys);
  if (digit.shift == kOrderKeyDigitBits) return;
  for (std::size_t b = 0; b < (std::size_t{1} << digit.bits); ++b) {
    const std::size_t size = bounds[b + 1] - bounds[b];
    if (size > kInsertionLimit / 2) {
      sortKeys(keys + bounds[b], spare + bounds[b], size, buffers, level + 1);
    }
  }
  insertionSort(keys, count);
}

// Sorts count values from `from` into `to` (the two may be the same) by way of their keys.
// REQUIRES: count <= kBufferKeys.
void sortBucket(const std::int32_t* from, std::int32_t* to, std::size_t count, Buffers& buffers,
                std::size_t level) {
  std::uint64_t* const keys = buffers.keys.data();
  for (std::size_t i = 0; i < count; ++i) keys[i] = sortKey(from[i]);
  sortKeys(keys, buffers.spare.data(), count, buffers, level);
  for (std::size_t i = 0; i < count; ++i) to[i] = valueOfSortKey(keys[i]);
}

// Sorts count values of `from` into `to`; `from` is left in some order.
void sortInto(std::int32_t* from, std::int32_t* to, std::size_t count, Buffers& buffers,
              std::size_t level) {
  if (count <= kBufferKeys) {
    sortBucket(from, to, count, buffers, level);
    return;
  }
  std::uint64_t low = rank(sortKey(from[0]));
  std::uint64_t high = low;
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint64_t key = rank(sortKey(from[i]));
    low = std::min(low, key);
    high = std::max(high, key);
  }
  if (low == high) {
    std::memcpy(to, from, count * sizeof *to);
    return;
  }
  const Digit digit = nextDigit(low, high, count);
  std::uint32_t* const bounds = buffers.bounds(level);
  distribute(from, to, count, digit.shift, digit.bits, sortKey, bounds, buffers.next.data());
  for (std::size_t b = 0; b < (std::size_t{1} << digit.bits); ++b) {
    const std::size_t begin = bounds[b];
    const std::size_t size = bounds[b + 1] - begin;
    if (size < 2) continue;
    if (size <= kBufferKeys) {
      sortBucket(to + begin, to + begin, size, buffers, level + 1);
    } else {
      sortInto(to + begin, from + begin, size, buffers, level + 1);
      std::memcpy(to + begin, from + begin, size * sizeof *to);
    }
  }
}

}  // namespace

bool isArranged(std::span<const std::int32_t> values) {
  if (values.empty()) return true;
  std::uint64_t previous = rank(sortKey(values[0]));
  for (std::size_t i = 1; i < values.size(); ++i) {
    const std::uint64_t key = rank(sortKey(values[i]));
    if (key < previous) return false;
    previous = key;
  }
  return true;
}

void radixSort(std::span<std::int32_t> values) {
  const std::size_t count = values.size();
  if (isArranged(values)) return;
  Buffers buffers(count);
  if (count <= kBufferKeys) {
    sortBucket(values.data(), values.data(), count, buffers, 0);
    return;
  }
  // The first pass by the keys' top bits, which sets negative values apart from the others and
  // spreads both.
  // Not zeroed: every element is written before it is read.
  const auto spare = std::make_unique_for_overwrite<std::int32_t[]>(count);
  adviseHugePages(spare.get(), count * sizeof(std::int32_t));
  std::uint32_t* const bounds = buffers.bounds(0);
  distribute(values.data(), spare.get(), count, 64 - kMaxDigitBits, kMaxDigitBits, sortKey, bounds,
             buffers.next.data());
  for (std::size_t b = 0; b < (std::size_t{1} << kMaxDigitBits); ++b) {
    const std::size_t begin = bounds[b];
    const std::size_t size = bounds[b + 1] - begin;
    if (size == 0) continue;
    sortInto(spare.get() + begin, values.data() + begin, size, buffers, 1);
  }
}

}  // namespace catorder
