#ifndef CATORDER_PIVOTCAT_VALUE_COUNTS_H_
#define CATORDER_PIVOTCAT_VALUE_COUNTS_H_

// The counting passes' counters (pivotcat/count_pass.h, pivotcat/stream_pass.h): a thread's
// counters for the values of a narrow span, their sum, and the list that the counts make, in
// written order, as runs of copies.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "core/io/list_writer.h"
#include "core/sort/counting_sort.h"
#include "core/threads/crew.h"

namespace catorder {

// The counters: one for every value that a list holding the sample's values may hold and still
// be the counting sort's, from the sample's highest less kCountingSpan - 1 to its lowest plus as
// much, so that a value outside them proves that the list is not one. Fewer than 2^17.
struct Slots {
  std::int64_t low = 0;
  std::size_t size = 0;
};

Slots slotsAround(const std::vector<std::int32_t>& sample);

struct Free {
  void operator()(std::uint32_t* counts) const { std::free(counts); }
};

// One range's counters, and the slots that its values reached. Zeroed by calloc, whose pages
// are mapped only where a value reaches them.
struct RangeCounters {
  std::unique_ptr<std::uint32_t[], Free> counts;
  std::size_t lowest = std::numeric_limits<std::size_t>::max();
  std::size_t highest = 0;
  bool outside = false;  // a value outside the slots: the counts mean nothing
};

// Counts a run of a range's values; at the first value outside the slots the range is marked
// outside, and counts no more.
void countRun(RangeCounters& range, const Slots& slots, const std::int32_t* values,
              std::size_t size);

// The whole list's counts: counts[i] copies of low + i, from its lowest value to its highest.
struct Counts {
  std::vector<std::uint32_t> counts;
  std::int32_t low = 0;
  std::size_t total = 0;
};

// The list's counters summed, slice by slice on the crew.
Counts sum(const std::vector<RangeCounters>& ranges, const Slots& slots, std::size_t total,
           Crew& crew);

// The list in written order as runs of copies of one value.
class Runs {
 public:
  explicit Runs(std::vector<CountedValue> values) : values_(std::move(values)) {
    ends_.reserve(values_.size());
    std::size_t end = 0;
    for (const CountedValue& value : values_) ends_.push_back(end += value.copies);
  }

  [[nodiscard]] std::size_t size() const { return ends_.empty() ? 0 : ends_.back(); }
  [[nodiscard]] std::size_t longestText() const {
    std::size_t longest = 1;
    for (const CountedValue& value : values_) longest = std::max(longest, textLength(value.value));
    return longest;
  }

  // The values [from, from + size) of the list, at out.
  void make(std::size_t from, std::size_t size, std::int32_t* out) const {
    auto run = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), from) -
                                        ends_.begin());
    while (size > 0) {
      const std::size_t copies = std::min(size, ends_[run] - from);
      out = std::fill_n(out, copies, values_[run].value);
      from += copies;
      size -= copies;
      ++run;
    }
  }

 private:
  std::vector<CountedValue> values_;
  std::vector<std::size_t> ends_;  // where each run ends in the list
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_VALUE_COUNTS_H_
