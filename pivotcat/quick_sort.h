#ifndef CATORDER_PIVOTCAT_QUICK_SORT_H_
#define CATORDER_PIVOTCAT_QUICK_SORT_H_

#include <cstdint>
#include <vector>

namespace catorder {

// Sorts v[left] to v[right] (both inclusive) in place in written order: afterwards no value
// stands after one that it is written before by Less<Key64> (core/order/written_order.h). A
// partition sort with the middle value as pivot; a range of one value is still partitioned when it
// is the whole call's range, so that value meets itself. Past about 2 log2(n) partitions deep, a
// range is finished by std::sort with the wide comparison (see partition_sort.h): no input costs
// more than O(n log n) comparisons, and every list that the partitions above that depth decide
// keeps its answer or its error. REQUIRES: 0 <= left and right < v.size(), or right < left (an
// empty range). Throws KeyOutOfRange from the first comparison whose key does not fit 64 bits; v
// then holds the same values in some order.
void quickSort(std::vector<std::int32_t>& v, int left, int right);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_QUICK_SORT_H_
