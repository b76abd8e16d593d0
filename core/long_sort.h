#ifndef CATORDER_CORE_LONG_SORT_H_
#define CATORDER_CORE_LONG_SORT_H_

#include "core/long_list.h"

namespace catorder {

// Both arrange the list largest first by LongLess: afterwards no value x stands before a value y
// with LongLess(x, y), so the two write the same text. Neither fails, and neither allocates.

// Sorts the values by their keys, the full rule only where keys are equal: n log n comparisons.
void longKeySort(LongList& list);

// For every index pair i < j in turn, swaps values i and j when LongLess(value i, value j): always
// n(n - 1) / 2 comparisons, each on the values as they stand at that moment.
void longExchangeSort(LongList& list);

}  // namespace catorder

#endif  // CATORDER_CORE_LONG_SORT_H_
