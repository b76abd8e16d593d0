// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_RADIX_SORT_H_
#define CATORDER_CORE_SORT_RADIX_SORT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "core/threads/crew.h"
#include "core/threads/prefault.h"

namespace catorder {

// Lists (and buckets) shorter than this are sorted by the calling thread alone: waking the
// others costs more than they save.
inline constexpr std::size_t kMinParallelSortValues = std::size_t{1} << 17;

// Sorts the values in place in written order (core/order/written_order.h), by their
// written-order keys, on up to `threads` threads: afterwards writtenBefore(LessWide, values[j],
// values[i]) is false for every i < j. Never fails for lack of key range; where no comparison of
// Less<Key64> can fail (no non-negative ten-digit value), the text is that of quickSort. Every
// thread count leaves the values in the same order. Besides the list it holds one std::int32_t a
// value for lists above 65536 values, and up to 1.3 MiB a thread and 1.3 MiB more on several
// threads, of which it touches what the buckets need. Throws std::bad_alloc when that memory is
// not there, before any value moves.
void radixSort(std::span<std::int32_t> values, int threads = 1);

// Whether radixSort would leave the values as they are: each in written order after the one
// before it, or equivalent to it. Two lists in order each make one in order when the last value of
// the first and the first of the second are, so a list may be judged in runs as it comes.
[[nodiscard]] bool inWrittenOrder(std::span<const std::int32_t> values);

// What radixSortByKey sorts by: form.key(value), a 64-bit key that ascends in the order wanted,
// and form.value(key), which gives the value back from its key (so that a bucket is sorted as
// keys alone). Values whose keys agree above their lowest kTieBits bits may end in either order.
template <class Form>
concept RadixKeyForm = requires(const Form& form, std::int32_t value, std::uint64_t key) {
  { form.key(value) } -> std::same_as<std::uint64_t>;
  { form.value(key) } -> std::same_as<std::int32_t>;
  requires Form::kTieBits >= 0 && Form::kTieBits <= 52;
};

// The sort behind radixSort, by any key form: sorts the values in place so that
// form.key(value) >> Form::kTieBits ascends. A list already in that order is left as it is after
// one look at each key, before any thread starts; lists below kMinParallelSortValues stay on the
// calling thread. form's functions must depend on their argument only: they are called several
// times for each value, from several threads at once. Memory and failure as radixSort.
template <RadixKeyForm Form>
void radixSortByKey(std::span<std::int32_t> values, const Form& form, int threads = 1);

// ---------------------------------------------------------------------------------------------
// Implementation.
//
// A most-significant-digit radix sort that does not keep the keys for the whole list (that
// would cost 8 bytes a value on top of it): the first pass spreads the values by the top 12 bits
// of their keys, computed on the fly, into a second array of values, without first finding the
// keys' range (one read of the list fewer; the order keys are made to spread over their top
// bits). Each bucket, cache-sized for any list of uniform keys, is then sorted as keys in a
// small buffer, and the values read back from them into place. A bucket too large for the
// buffer (many values with nearly one key) is spread again by the bits below those that all its
// keys share, as many as are worth a pass. Within a buffer, pieces of up to 64 keys end in an
// insertion sort, and keys that agree above the tie bits end a piece's sorting at once (so many
// copies of a value, or of equivalent values, cost one look).
//
// On several threads the passes over the list go in slices, four a thread so that one slow
// thread holds up little, each counted and then moved by whichever thread is free; the buckets
// are then sorted by whichever thread is free, each with a buffer of its own. A bucket that holds
// more than a thread's share of the list is sorted like the list, by all threads, afterwards.
// Every pass spreads stably and by the same digits on any number of threads, so the values end
// in the same places. With one thread, or below kMinParallelSortValues, no pass is split.

namespace radix_sort_detail {

// What one thread's buffers take, at the most (see radixSort), and what several threads share.
inline constexpr std::size_t kThreadBytes = std::size_t{3} << 20;

inline constexpr std::size_t kBufferKeys = std::size_t{1} << 16;  // two buffers of 512 KiB
inline constexpr int kMaxDigitBits = 12;
inline constexpr std::size_t kMaxBuckets = std::size_t{1} << kMaxDigitBits;
inline constexpr std::size_t kInsertionLimit = 64;
// Below the first level each level takes at least 4 bits of the keys or is the last one.
inline constexpr std::size_t kMaxLevels = 1 + 64 / 4;
// More slices than threads, so that a thread the system keeps waiting holds up only a small part
// of a pass; each slice has counts of its own (16 KiB), hence the cap. A slice of fewer values
// than kMinSlice is not worth a thread.
inline constexpr std::size_t kSlicesPerThread = 4;
inline constexpr std::size_t kMostSlices = 64;
inline constexpr std::size_t kMinSlice = std::size_t{1} << 15;

// What the sort orders by: the key without its tie bits.
template <int kTieBits>
std::uint64_t rank(std::uint64_t key) {
  return key >> kTieBits;
}

// A digit: the bits of a key from shift up, `bits` of them.
struct Digit {
  int shift;
  int bits;
  [[nodiscard]] std::size_t buckets() const { return std::size_t{1} << bits; }
  [[nodiscard]] std::size_t of(std::uint64_t key) const {
    return static_cast<std::size_t>(key >> shift) & (buckets() - 1);
  }
};

// The digit for keys whose ranks lie in [low, high]: the bits below the ones that all of them
// share, as many as are worth a pass over count keys.
template <int kTieBits>
Digit nextDigit(std::uint64_t low, std::uint64_t high, std::size_t count) {
  const int differing = static_cast<int>(std::bit_width(low ^ high));
  const int worthwhile = std::max(4, static_cast<int>(std::bit_width(count)));
  const int bits = std::min({differing, kMaxDigitBits, worthwhile});
  return {differing - bits + kTieBits, bits};
}

// One thread's room for sorting buckets, allocated once for the whole sort: the keys of one
// bucket and as many spare, the next free place of each bucket in a pass, and the bucket bounds
// of each level of spreading.
class Room {
 public:
  explicit Room(std::size_t keys)
      : keys_(std::make_unique_for_overwrite<std::uint64_t[]>(2 * keys)),
        spare_(keys_.get() + keys),
        next_(std::make_unique_for_overwrite<std::uint32_t[]>(kMaxBuckets)),
        bounds_(std::make_unique_for_overwrite<std::uint32_t[]>(kMaxLevels * (kMaxBuckets + 1))) {}

  [[nodiscard]] std::uint64_t* keys() const { return keys_.get(); }
  [[nodiscard]] std::uint64_t* spare() const { return spare_; }
  [[nodiscard]] std::uint32_t* next() const { return next_.get(); }
  [[nodiscard]] std::uint32_t* bounds(std::size_t level) const {
    assert(level < kMaxLevels);
    return bounds_.get() + level * (kMaxBuckets + 1);
  }

 private:
  std::unique_ptr<std::uint64_t[]> keys_;
  std::uint64_t* spare_;
  std::unique_ptr<std::uint32_t[]> next_;
  std::unique_ptr<std::uint32_t[]> bounds_;
};

// Runs work(part, worker) for every part in [0, parts): on the crew's threads, or without a crew
// in order on the calling thread, as worker 0.
template <class Work>
void forParts(Crew* crew, std::size_t parts, const Work& work) {
  if (crew == nullptr) {
    for (std::size_t part = 0; part < parts; ++part) work(part, 0);
    return;
  }
  // By reference: a std::function of a reference_wrapper allocates nothing, so no pass can fail
  // with the values half moved.
  crew->forEachPart(parts, std::cref(work));
}

// How many slices a pass over count values takes on the crew.
inline std::size_t slicesFor(std::size_t count, const Crew& crew) {
  return std::clamp<std::size_t>(
      count / kMinSlice, 1,
      std::min(kMostSlices, kSlicesPerThread * static_cast<std::size_t>(crew.threads())));
}

// The two loops of a pass over items from[begin, end): how many fall in each bucket, and each
// item moved to `to` at the next free place of its bucket.
template <class Item, class KeyOf>
void countDigits(const Item* from, std::size_t begin, std::size_t end, Digit digit,
                 const KeyOf& keyOf, std::uint32_t* counts) {
  for (std::size_t i = begin; i < end; ++i) ++counts[digit.of(keyOf(from[i]))];
}

template <class Item, class KeyOf>
void moveDigits(const Item* from, std::size_t begin, std::size_t end, Digit digit,
                const KeyOf& keyOf, std::uint32_t* next, Item* to) {
  for (std::size_t i = begin; i < end; ++i) {
    const Item item = from[i];
    to[next[digit.of(keyOf(item))]++] = item;
  }
}

// Spreads count items of `from` into `to` by digit, stably: bucket b is then bounds[b] to
// bounds[b + 1] in `to`. next is room for digit.buckets() counters. Inlined: in the sort of a
// bucket's keys it runs thousands of times on a few hundred keys.
template <class Item, class KeyOf>
[[gnu::always_inline]] inline void spread(const Item* from, Item* to, std::size_t count,
                                          Digit digit, const KeyOf& keyOf, std::uint32_t* bounds,
                                          std::uint32_t* next) {
  const std::size_t buckets = digit.buckets();
  std::fill(bounds, bounds + buckets + 1, 0U);
  countDigits(from, 0, count, digit, keyOf, bounds + 1);
  for (std::size_t b = 1; b <= buckets; ++b) bounds[b] += bounds[b - 1];
  std::copy(bounds, bounds + buckets, next);
  moveDigits(from, 0, count, digit, keyOf, next, to);
}

// The same on the crew's threads, in slices, each counted and then moved by whichever thread is
// free; counts holds slicesFor(count, crew) * digit.buckets() counters.
template <class Item, class KeyOf>
void spread(const Item* from, Item* to, std::size_t count, Digit digit, const KeyOf& keyOf,
            std::uint32_t* bounds, std::uint32_t* counts, Crew& crew) {
  const std::size_t buckets = digit.buckets();
  const std::size_t slices = slicesFor(count, crew);
  const auto sliceBegin = [count, slices](std::size_t slice) { return count * slice / slices; };
  forParts(&crew, slices, [&](std::size_t slice, int /*worker*/) {
    std::uint32_t* const counted = counts + slice * buckets;
    std::fill(counted, counted + buckets, 0U);
    countDigits(from, sliceBegin(slice), sliceBegin(slice + 1), digit, keyOf, counted);
  });
  // Each slice's counter becomes where its first item of that bucket goes.
  std::uint32_t offset = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bounds[b] = offset;
    for (std::size_t slice = 0; slice < slices; ++slice) {
      const std::uint32_t counted = counts[slice * buckets + b];
      counts[slice * buckets + b] = offset;
      offset += counted;
    }
  }
  bounds[buckets] = offset;
  forParts(&crew, slices, [&](std::size_t slice, int /*worker*/) {
    moveDigits(from, sliceBegin(slice), sliceBegin(slice + 1), digit, keyOf,
               counts + slice * buckets, to);
  });
}

// The largest key so far stays in a register: the next key is compared with it, not with the
// place it was just stored to, so that a run of keys in order costs no wait on the store.
template <int kTieBits>
void insertionSort(std::uint64_t* keys, std::size_t count) {
  if (count < 2) return;
  std::uint64_t largest = keys[0];
  for (std::size_t i = 1; i < count; ++i) {
    const std::uint64_t key = keys[i];
    if (rank<kTieBits>(key) >= rank<kTieBits>(largest)) {
      largest = key;
      continue;
    }
    // keys[i - 1] is the largest, which stays the largest after key goes before it.
    std::size_t j = i - 1;
    keys[i] = largest;
    for (; j > 0 && rank<kTieBits>(keys[j - 1]) > rank<kTieBits>(key); --j) keys[j] = keys[j - 1];
    keys[j] = key;
  }
}

// Sorts keys in place, spare as scratch: one pass by the highest bits that differ, the larger
// buckets again, and an insertion sort over everything, which moves keys only within the buckets
// that no pass has split.
template <int kTieBits>
void sortKeys(std::uint64_t* keys, std::uint64_t* spare, std::size_t count, const Room& room,
              std::size_t level) {
  if (count <= kInsertionLimit) {
    insertionSort<kTieBits>(keys, count);
    return;
  }
  // The bits where any two keys differ are those where some key differs from the first: an OR
  // of XORs, with no chain of comparisons, where the lowest and highest rank took two.
  std::uint64_t differing = 0;
  for (std::size_t i = 1; i < count; ++i) differing |= keys[i] ^ keys[0];
  differing >>= kTieBits;
  if (differing == 0) return;
  const Digit digit = nextDigit<kTieBits>(0, differing, count);
  std::uint32_t* const bounds = room.bounds(level);
  spread(
      keys, spare, count, digit, [](std::uint64_t key) { return key; }, bounds, room.next());
  std::memcpy(keys, spare, count * sizeof *keys);
  if (digit.shift == kTieBits) return;
  std::uint32_t largest = 0;
  for (std::size_t b = 0; b < digit.buckets(); ++b) {
    largest = std::max(largest, bounds[b + 1] - bounds[b]);
  }
  if (largest > kInsertionLimit / 2) {
    for (std::size_t b = 0; b < digit.buckets(); ++b) {
      const std::size_t size = bounds[b + 1] - bounds[b];
      if (size > kInsertionLimit / 2) {
        sortKeys<kTieBits>(keys + bounds[b], spare + bounds[b], size, room, level + 1);
      }
    }
  }
  insertionSort<kTieBits>(keys, count);
}

// Sorts count values from `from` into `to` (the two may be the same) by way of their keys.
// REQUIRES: count <= kBufferKeys.
template <class Form>
void sortBucket(const Form& form, const std::int32_t* from, std::int32_t* to, std::size_t count,
                const Room& room, std::size_t level) {
  std::uint64_t* const keys = room.keys();
  for (std::size_t i = 0; i < count; ++i) keys[i] = form.key(from[i]);
  sortKeys<Form::kTieBits>(keys, room.spare(), count, room, level);
  for (std::size_t i = 0; i < count; ++i) to[i] = form.value(keys[i]);
}

// What one sort holds: a room for each thread, and for the passes on all threads their counts
// and the bucket bounds of each level.
template <class Form>
struct Run {
  Run(const Form& sortForm, Crew* crew, std::size_t count)
      : form(sortForm),
        sliceCounts(crew == nullptr ? nullptr
                                    : std::make_unique_for_overwrite<std::uint32_t[]>(
                                          slicesFor(count, *crew) * kMaxBuckets)),
        crewBounds(crew == nullptr ? nullptr
                                   : std::make_unique_for_overwrite<std::uint32_t[]>(
                                         kMaxLevels * (kMaxBuckets + 1))) {
    const std::size_t threads = crew == nullptr ? 1 : static_cast<std::size_t>(crew->threads());
    rooms.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) rooms.emplace_back(std::min(count, kBufferKeys));
  }

  [[nodiscard]] std::uint32_t* crewBoundsAt(std::size_t level) const {
    assert(level < kMaxLevels);
    return crewBounds.get() + level * (kMaxBuckets + 1);
  }

  const Form& form;
  std::vector<Room> rooms;
  std::unique_ptr<std::uint32_t[]> sliceCounts;
  std::unique_ptr<std::uint32_t[]> crewBounds;
};

// The lowest and highest rank of the keys of values[begin, end).
// REQUIRES: begin < end.
template <class Form>
std::array<std::uint64_t, 2> rankRange(const Form& form, const std::int32_t* values,
                                       std::size_t begin, std::size_t end) {
  std::uint64_t low = rank<Form::kTieBits>(form.key(values[begin]));
  std::uint64_t high = low;
  for (std::size_t i = begin + 1; i < end; ++i) {
    const std::uint64_t key = rank<Form::kTieBits>(form.key(values[i]));
    low = std::min(low, key);
    high = std::max(high, key);
  }
  return {low, high};
}

// The same for values[0, count), in slices on the crew's threads when there is one.
template <class Form>
std::array<std::uint64_t, 2> rankRange(const Form& form, const std::int32_t* values,
                                       std::size_t count, Crew* crew) {
  if (crew == nullptr) return rankRange(form, values, 0, count);
  const std::size_t slices = slicesFor(count, *crew);
  std::array<std::array<std::uint64_t, 2>, kMostSlices> ranges{};
  forParts(crew, slices, [&](std::size_t slice, int /*worker*/) {
    ranges[slice] = rankRange(form, values, count * slice / slices, count * (slice + 1) / slices);
  });
  std::array<std::uint64_t, 2> range = ranges[0];
  for (std::size_t slice = 1; slice < slices; ++slice) {
    range = {std::min(range[0], ranges[slice][0]), std::max(range[1], ranges[slice][1])};
  }
  return range;
}

// Calls sortOne(begin, size, room, crew) for each bucket of a pass, bounds[b] to bounds[b + 1].
// With a crew, the buckets go to its threads, each with its room and no crew; a bucket larger
// than a thread's share would keep one thread busy while the others wait, so it gets all of them
// afterwards.
template <class Form, class SortOne>
void forEachBucket(Run<Form>& run, const std::uint32_t* bounds, std::size_t buckets, Crew* crew,
                   const Room& room, const SortOne& sortOne) {
  if (crew == nullptr) {
    for (std::size_t b = 0; b < buckets; ++b) {
      sortOne(bounds[b], bounds[b + 1] - bounds[b], room, nullptr);
    }
    return;
  }
  const std::size_t share =
      (bounds[buckets] - bounds[0]) / static_cast<std::size_t>(crew->threads());
  const auto large = [&](std::size_t b) {
    const std::size_t size = bounds[b + 1] - bounds[b];
    return size > share && size >= kMinParallelSortValues;
  };
  forParts(crew, buckets, [&](std::size_t b, int worker) {
    if (large(b)) return;
    sortOne(bounds[b], bounds[b + 1] - bounds[b], run.rooms[static_cast<std::size_t>(worker)],
            nullptr);
  });
  for (std::size_t b = 0; b < buckets; ++b) {
    if (large(b)) sortOne(bounds[b], bounds[b + 1] - bounds[b], room, crew);
  }
}

// Sorts count values of `from` into `to`; `from` is left in some order. With a crew, its
// threads take the passes (the calling thread leads them); without, room is the calling
// thread's.
template <class Form>
void sortInto(Run<Form>& run, std::int32_t* from, std::int32_t* to, std::size_t count,
              std::size_t level, const Room& room, Crew* crew) {
  if (count <= kBufferKeys) {
    sortBucket(run.form, from, to, count, room, level);
    return;
  }
  if (count < kMinParallelSortValues) crew = nullptr;
  const auto [low, high] = rankRange(run.form, from, count, crew);
  if (low == high) {
    std::memcpy(to, from, count * sizeof *to);
    return;
  }
  const Digit digit = nextDigit<Form::kTieBits>(low, high, count);
  const auto keyOf = [&run](std::int32_t value) { return run.form.key(value); };
  std::uint32_t* bounds = nullptr;
  if (crew == nullptr) {
    bounds = room.bounds(level);
    spread(from, to, count, digit, keyOf, bounds, room.next());
  } else {
    bounds = run.crewBoundsAt(level);
    spread(from, to, count, digit, keyOf, bounds, run.sliceCounts.get(), *crew);
  }
  if (digit.shift == Form::kTieBits) return;
  forEachBucket(run, bounds, digit.buckets(), crew, room,
                [&](std::size_t begin, std::size_t size, const Room& bucketRoom, Crew* bucketCrew) {
                  if (size < 2) return;
                  if (size <= kBufferKeys) {
                    sortBucket(run.form, to + begin, to + begin, size, bucketRoom, level + 1);
                  } else {
                    sortInto(run, to + begin, from + begin, size, level + 1, bucketRoom,
                             bucketCrew);
                    std::memcpy(to + begin, from + begin, size * sizeof *to);
                  }
                });
}

template <class Form>
bool isArranged(std::span<const std::int32_t> values, const Form& form) {
  if (values.empty()) return true;
  std::uint64_t previous = rank<Form::kTieBits>(form.key(values[0]));
  for (std::size_t i = 1; i < values.size(); ++i) {
    const std::uint64_t key = rank<Form::kTieBits>(form.key(values[i]));
    if (key < previous) return false;
    previous = key;
  }
  return true;
}

// Sorts values in place; crew: null for one thread.
template <class Form>
void sortList(std::span<std::int32_t> values, const Form& form, Crew* crew) {
  const std::size_t count = values.size();
  Run<Form> run(form, crew, count);
  if (count <= kBufferKeys) {
    sortBucket(form, values.data(), values.data(), count, run.rooms[0], 0);
    return;
  }
  // Not zeroed: every element is written before it is read.
  const auto spare = std::make_unique_for_overwrite<std::int32_t[]>(count);
  adviseHugePages(spare.get(), count * sizeof(std::int32_t), crew == nullptr ? 1 : crew->threads());
  // The first pass, by the keys' top bits, which for the order keys sets negative values apart
  // from the others and spreads both.
  const Digit top{64 - kMaxDigitBits, kMaxDigitBits};
  const auto keyOf = [&form](std::int32_t value) { return form.key(value); };
  std::uint32_t* bounds = nullptr;
  if (crew == nullptr) {
    bounds = run.rooms[0].bounds(0);
    spread(values.data(), spare.get(), count, top, keyOf, bounds, run.rooms[0].next());
  } else {
    bounds = run.crewBoundsAt(0);
    spread(values.data(), spare.get(), count, top, keyOf, bounds, run.sliceCounts.get(), *crew);
  }
  forEachBucket(run, bounds, top.buckets(), crew, run.rooms[0],
                [&](std::size_t begin, std::size_t size, const Room& room, Crew* bucketCrew) {
                  if (size == 0) return;
                  sortInto(run, spare.get() + begin, values.data() + begin, size, 1, room,
                           bucketCrew);
                });
}

}  // namespace radix_sort_detail

template <RadixKeyForm Form>
void radixSortByKey(std::span<std::int32_t> values, const Form& form, int threads) {
  if (radix_sort_detail::isArranged(std::span<const std::int32_t>(values), form)) return;
  if (threads <= 1 || values.size() < kMinParallelSortValues) {
    radix_sort_detail::sortList(values, form, nullptr);
    return;
  }
  {
    // Helpers only as far as the sort's own memory is there besides them: the scratch list and
    // each thread's buffers. Should that memory still fail them, the sort has moved no value
    // yet (it takes all of it first), and one thread sorts instead.
    Crew crew(threads, values.size() * sizeof(std::int32_t) +
                           static_cast<std::size_t>(threads) * radix_sort_detail::kThreadBytes);
    if (crew.threads() > 1) {
      try {
        radix_sort_detail::sortList(values, form, &crew);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  radix_sort_detail::sortList(values, form, nullptr);
}

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_RADIX_SORT_H_
