#ifndef CATORDER_PIVOTCAT_STREAM_COUNTS_H_
#define CATORDER_PIVOTCAT_STREAM_COUNTS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/rules.h"
#include "core/threads/crew.h"
#include "pivotcat/bucket_blocks.h"
#include "pivotcat/value_counts.h"

namespace catorder {

// The pass from a pipe (pivotcat/stream_pass.h) on a list whose first window spans little: the
// values are counted, a lane's counters for each thread, rather than dropped into buckets,
// whose few large buckets would not fit the cache. A value outside the counters goes into the
// buckets instead, and then, at the end, so do the counted values: without a separator the
// order of the list does not show, so the counts and the buckets together are the list.
class StreamCounts {
 public:
  // Counters around the sample's values for `lanes` lanes. Throws std::bad_alloc.
  StreamCounts(const std::vector<std::int32_t>& sample, std::size_t lanes);

  // Counts the values of a block into the lane's counters, those from the first one outside
  // them on into the lane of the buckets. Called by one thread at a time for a lane.
  void drop(std::size_t lane, const std::int32_t* values, std::size_t size, BucketBlocks& buckets);

  // Whether any value went into the buckets.
  [[nodiscard]] bool spilled() const { return spilled_.load(std::memory_order_relaxed); }

  // Puts the counted values into the buckets, on the crew, and forgets them.
  void spill(BucketBlocks& buckets, Crew& crew);

  // Writes the counted values, in any order, to out; returns how many.
  std::size_t expand(std::int32_t* out) const;

  // Writes the list of the counted values in written order to fd, by the rules, on the crew:
  // REQUIRES: !spilled() and total, the values counted, > 0. Throws Failure on a write error.
  void write(int fd, std::size_t total, const WriteRules& rules, Crew& crew) const;

 private:
  Slots slots_;
  std::vector<RangeCounters> lanes_;
  std::atomic<bool> spilled_{false};
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_STREAM_COUNTS_H_
