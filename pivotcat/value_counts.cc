/*
 * Counts values of a narrow span in per-range counter arrays and adds these into one array. The
 * slots from slotsAround fix which value each counter stands for, so countRun and sum must be
 * given the same ones. sum does not look at outside, so that flag has to be checked before its
 * result is used.
 */
#include "pivotcat/value_counts.h"

namespace catorder {

Slots slotsAround(const std::vector<std::int32_t>& sample) {
  // Both iterators are dereferenced, so the sample must not be empty.
  const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
  const std::int64_t first = std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                                    std::int64_t{*high} - (kCountingSpan - 1));
  const std::int64_t last = std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(),
                                                   std::int64_t{*low} + (kCountingSpan - 1));
  return {first, static_cast<std::size_t>(last - first + 1)};
}

void countRun(RangeCounters& range, const Slots& slots, const std::int32_t* values,
              std::size_t size) {
  if (range.outside) return;
  std::uint32_t* const counts = range.counts.get();
  std::size_t lowest = range.lowest;
  std::size_t highest = range.highest;
  for (std::size_t i = 0; i < size; ++i) {
    // A value below slots.low gives a negative difference, which wraps to a huge unsigned slot, so
    // the one comparison catches both sides.
    const auto slot = static_cast<std::size_t>(std::int64_t{values[i]} - slots.low);
    if (slot >= slots.size) {
      range.outside = true;
      return;
    }
    ++counts[slot];
    lowest = std::min(lowest, slot);
    highest = std::max(highest, slot);
  }
  range.lowest = lowest;
  range.highest = highest;
}

Counts sum(const std::vector<RangeCounters>& ranges, const Slots& slots, std::size_t total,
           Crew& crew) {
  std::size_t lowest = std::numeric_limits<std::size_t>::max();
  std::size_t highest = 0;
  // A range that counted nothing keeps its initial bounds, which change neither result.
  for (const RangeCounters& range : ranges) {
    lowest = std::min(lowest, range.lowest);
    highest = std::max(highest, range.highest);
  }
  Counts counted;
  counted.low = static_cast<std::int32_t>(slots.low + static_cast<std::int64_t>(lowest));
  counted.total = total;
  counted.counts.resize(highest - lowest + 1);
  constexpr std::size_t kSlice = 4096;
  const std::size_t size = counted.counts.size();
  // Slices do not overlap, so no two write the same element; 10000 counters make 3 slices, the
  // last ending at 10000.
  crew.forEachPart((size + kSlice - 1) / kSlice, [&](std::size_t slice, int /*worker*/) {
    const std::size_t end = std::min(size, (slice + 1) * kSlice);
    for (const RangeCounters& range : ranges) {
      // A range's slots below its lowest or above its highest were never counted.
      const std::uint32_t* const counts = range.counts.get() + lowest;
      for (std::size_t i = slice * kSlice; i < end; ++i) counted.counts[i] += counts[i];
    }
  });
  return counted;
}

}  // namespace catorder
