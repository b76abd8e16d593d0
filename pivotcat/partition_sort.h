#ifndef CATORDER_PIVOTCAT_PARTITION_SORT_H_
#define CATORDER_PIVOTCAT_PARTITION_SORT_H_

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/order/written_order.h"

namespace catorder {

// The partition sort behind quickSort, over any comparison with the contract of Less<Key64>:
// sorts values[left] to values[right] (both inclusive) in written order, so that no value stands
// after one that it is written before (writtenBefore by less, core/order/written_order.h).
// depthLimit bounds how many partitions deep a range goes before the guard below takes over and
// finishes the range with wide, a comparison that never fails and agrees with less wherever less
// has a result (LessWide); quickSort passes about 2 log2(n).
// REQUIRES: right < left (an empty range), or both are valid indices.
template <class Less, class Wide>
void partitionSort(std::int32_t* values, int left, int right, int depthLimit, Less less, Wide wide);

// The same with less finishing the ranges past depthLimit too, for lists on which less has a
// result for every pair (the benchmark's text baseline on values of up to nine digits).
template <class Less>
void partitionSort(std::int32_t* values, int left, int right, int depthLimit, Less less) {
  partitionSort(values, left, right, depthLimit, less, less);
}

// Each pass partitions [left, right] around a copy of its middle value: the left scan passes over
// values written before the pivot, the right scan over values written after it, and both stop at
// the pivot's own position at the latest. Each scan's question is one call of less: the left's
// less(pivot, value), the right's less(value, pivot). What remains is [left, j] and [i, right],
// disjoint, and each is sorted only when it holds two values or more. Which of the two goes
// first does not change which values meet, so the smaller one is sorted by recursion and the
// larger one by the loop: the stack then stays O(log n) deep however the pivots fall.
//
// The depth guard. Pivots that keep splitting off a value or two make the partitioning quadratic
// (an input can be built so that every range's middle value belongs first). Past depthLimit, a
// range is handed to std::sort with the wide comparison instead, so no input costs more than
// O(n log n) comparisons. Every order with no x before a y that the comparison puts first writes
// the same text, since values that it puts neither way are equivalent and read the same in either
// order. A range whose keys all fit 64 bits gets the same answers as less would give; one that
// holds a non-negative ten-digit value is arranged even where deeper partitions might have met a
// pair whose key does not fit. Acceptance is decided only by the partitions above the limit, so
// every list that they decide keeps its answer or its error.
template <class Less, class Wide>
void partitionSort(std::int32_t* values, int left, int right, int depthLimit, Less less,
                   Wide wide) {
  if (right < left) return;
  for (;;) {
    if (depthLimit-- <= 0) {
      std::sort(values + left, values + right + 1,
                [&wide](std::int32_t x, std::int32_t y) { return writtenBefore(wide, x, y); });
      return;
    }
    const std::int32_t pivot = values[left + (right - left) / 2];
    int i = left;
    int j = right;
    do {
      while (writtenBefore(less, values[i], pivot)) ++i;
      while (writtenBefore(less, pivot, values[j])) --j;
      if (i <= j) {
        std::swap(values[i], values[j]);
        ++i;
        --j;
      }
    } while (i <= j);

    const bool sortUpper = i < right;
    const bool sortLower = left < j;
    if (sortUpper && sortLower) {
      if (right - i < j - left) {
        partitionSort(values, i, right, depthLimit, less, wide);
        right = j;
      } else {
        partitionSort(values, left, j, depthLimit, less, wide);
        left = i;
      }
    } else if (sortUpper) {
      left = i;
    } else if (sortLower) {
      right = j;
    } else {
      return;
    }
  }
}

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_PARTITION_SORT_H_
