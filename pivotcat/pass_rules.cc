/*
 * Judges whether a list suits a pass from text to buckets or counts, and sorts one bucket's keys.
 * File size gives the thread count and a sample a first guess at the span; roomForList bounds the
 * parse, and passTakesTheList tests the total and span found by it.
 */
#include "pivotcat/pass_rules.h"

#include <algorithm>

#include "core/io/fd_io.h"
#include "core/io/list_reader.h"
#include "core/order/written_order.h"
#include "core/sort/counting_sort.h"
#include "core/threads/thread_count.h"

namespace catorder {

int passThreads(int threads, int fd, const FileRanges& sizes) {
  return threadsForWork(threads, regularFileBytesLeft(fd).value_or(0),
                        sizes.minThreadBytes != 0 ? sizes.minThreadBytes : kPassBytesPerThread);
}

std::size_t roomForList(const RangedScan& scan, ReadRules rules, std::uint64_t expected) {
  const std::size_t most = rules.counted ? scan.count() : static_cast<std::size_t>(kMaxCount);
  // The added one lets the last value end without whitespace: the five bytes of "1 2 3" get (5 +
  // 1) / 2 = 3 places.
  std::uint64_t room = (scan.end() - scan.valuesEnd() + 1) / 2;
  if (!rules.counted) room = std::min(room, expected + expected / 8 + kMinSample);
  return static_cast<std::size_t>(std::min<std::uint64_t>(room, most));
}

bool passTakesTheList(const RangedScan& scan, ReadRules rules, std::size_t total, std::int32_t low,
                      std::int32_t high) {
  const std::size_t most = rules.counted ? scan.count() : static_cast<std::size_t>(kMaxCount);
  if (rules.counted ? total != scan.count() : total > most) return false;
  return total != 0 && !countingSortPays(low, high, total);
}

bool samplePromisesANarrowSpan(std::span<const std::int32_t> sample, std::uint64_t expected) {
  // Checked first, since on an empty sample minmax_element returns end iterators, which must not
  // be dereferenced.
  if (sample.size() < kMinSample) return false;
  const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
  return countingSortPays(*low, *high, static_cast<std::size_t>(expected));
}

namespace {

bool inOrder(const std::uint64_t* keys, std::size_t size) {
  for (std::size_t i = 1; i < size; ++i) {
    // Equal ranks count as in order, as a stable sort would leave them where they stand.
    if (radix_sort_detail::rank<kOrderKeyDigitBits>(keys[i]) <
        radix_sort_detail::rank<kOrderKeyDigitBits>(keys[i - 1])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void sortBucketKeys(const radix_sort_detail::Room& room, std::size_t size) {
  if (!inOrder(room.keys(), size)) {
    radix_sort_detail::sortKeys<kOrderKeyDigitBits>(room.keys(), room.spare(), size, room, 1);
  }
}

}  // namespace catorder
