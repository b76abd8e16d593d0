/*
 * Counts values in one set of counters per lane, so that threads can count without sharing any.
 * Values that find no counter go to the buckets and set a flag, which decides how the list ends:
 * the lanes are summed and written straight from the counts, or the counts are turned back into
 * values, for the buckets or a plain array.
 */
#include "pivotcat/stream_counts.h"

#include <algorithm>
#include <new>

#include "core/io/parallel_writer.h"

namespace catorder {
namespace {

// Copies of a counted value put into the buckets at a time.
constexpr std::size_t kSpillValues = 4096;

}  // namespace

StreamCounts::StreamCounts(const std::vector<std::int32_t>& sample, std::size_t lanes)
    : slots_(slotsAround(sample)), lanes_(lanes) {
  for (RangeCounters& lane : lanes_) {
    lane.counts.reset(static_cast<std::uint32_t*>(std::calloc(slots_.size, sizeof(std::uint32_t))));
    if (!lane.counts) throw std::bad_alloc();
  }
}

void StreamCounts::drop(std::size_t lane, const std::int32_t* values, std::size_t size,
                        BucketBlocks& buckets) {
  RangeCounters& counters = lanes_[lane];
  std::uint32_t* const counts = counters.counts.get();
  std::size_t lowest = counters.lowest;
  std::size_t highest = counters.highest;
  std::size_t i = 0;
  for (; i < size; ++i) {
    // A value below the counters turns negative and casts to a huge slot, so one comparison
    // catches both sides: with low 100 and size 50, both 99 and 150 stop the loop.
    const auto slot = static_cast<std::size_t>(std::int64_t{values[i]} - slots_.low);
    if (slot >= slots_.size) break;
    ++counts[slot];
    lowest = std::min(lowest, slot);
    highest = std::max(highest, slot);
  }
  counters.lowest = lowest;
  counters.highest = highest;
  if (i == size) return;
  spilled_.store(true, std::memory_order_relaxed);
  // The rest goes over unchecked, even values that have a counter: if the fifth of ten is outside,
  // six go.
  buckets.add(lane, values + i, size - i);
}

void StreamCounts::spill(BucketBlocks& buckets, Crew& crew) {
  crew.forEachPart(lanes_.size(), [&](std::size_t part, int worker) {
    RangeCounters& counters = lanes_[part];
    std::int32_t copies[kSpillValues];
    for (std::size_t slot = counters.lowest; slot <= counters.highest; ++slot) {
      const auto value = static_cast<std::int32_t>(slots_.low + static_cast<std::int64_t>(slot));
      for (std::size_t left = counters.counts[slot]; left > 0;) {
        const std::size_t n = std::min(left, kSpillValues);
        std::fill_n(copies, n, value);
        // The bucket lane is the worker's, not the part's, as one thread may take several parts.
        buckets.add(static_cast<std::size_t>(worker), copies, n);
        left -= n;
      }
    }
    counters.counts.reset();
    counters.lowest = std::numeric_limits<std::size_t>::max();
    counters.highest = 0;
  });
  // With no lanes left, expand returns 0 and drop must not be called again.
  lanes_.clear();
}

// Ascending within a lane only; out needs room for the counts of all lanes.
std::size_t StreamCounts::expand(std::int32_t* out) const {
  std::size_t at = 0;
  for (const RangeCounters& counters : lanes_) {
    for (std::size_t slot = counters.lowest; slot <= counters.highest; ++slot) {
      const auto value = static_cast<std::int32_t>(slots_.low + static_cast<std::int64_t>(slot));
      at = static_cast<std::size_t>(std::fill_n(out + at, counters.counts[slot], value) - out);
    }
  }
  return at;
}

void StreamCounts::write(int fd, std::size_t total, const WriteRules& rules, Crew& crew) const {
  const Counts counted = sum(lanes_, slots_, total, crew);
  const Runs runs(countedValuesInWrittenOrder(counted.counts, counted.low));
  // Makes any stretch of the list on demand from the runs, so the whole list is never laid out
  // here; runs must outlive the write.
  const MakeValues make = [&runs](std::size_t from, std::size_t size, std::int32_t* out) {
    runs.make(from, size, out);
  };
  writeMadeValuesInParallel(fd, runs.size(), make, runs.longestText(), rules, crew);
}

}  // namespace catorder
