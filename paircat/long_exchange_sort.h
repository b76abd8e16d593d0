#ifndef CATORDER_PAIRCAT_LONG_EXCHANGE_SORT_H_
#define CATORDER_PAIRCAT_LONG_EXCHANGE_SORT_H_

#include "core/order/long_list.h"

namespace catorder {

// paircat's method on values of any length: for every index pair i < j in turn, swaps values i
// and j when value j is written before value i (writtenBefore by LongLess); always n(n - 1) / 2
// comparisons, each on the values as they stand at that moment. Ends in the order of longKeySort
// (core/sort/long_key_sort.h), so the two write the same text. Never fails, and allocates nothing.
void longExchangeSort(LongList& list);

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_LONG_EXCHANGE_SORT_H_
