#ifndef CATORDER_PIVOTCAT_ARRANGE_H_
#define CATORDER_PIVOTCAT_ARRANGE_H_

#include <cstdint>
#include <vector>

namespace catorder {

// pivotcat's sort of a whole list, in written order (core/order/written_order.h). Where no
// comparison of Less<Key64> can fail (wide, or no non-negative ten-digit value in the list), every
// correct order writes the same text, so the list is sorted by its order keys (radixSort).
// Otherwise the partitions of quickSort decide which pairs meet, and so whether the list is
// accepted at all: quickSort it is. Throws KeyOutOfRange as quickSort does (only without wide); v
// then holds the same values. A long list sorted by its order keys is sorted on up to `threads`
// threads (radixSort): the same text, sooner.
void arrangeList(std::vector<std::int32_t>& v, bool wide, int threads = 1);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_ARRANGE_H_
