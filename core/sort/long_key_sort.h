// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_LONG_KEY_SORT_H_
#define CATORDER_CORE_SORT_LONG_KEY_SORT_H_

#include "core/order/long_list.h"

namespace catorder {

// Arranges the list in written order (core/order/written_order.h) by LongLess: afterwards
// writtenBefore(LongLess, values[j], values[i]) is false for every i < j. Sorts the values by their
// keys, the full rule only where keys are equal: n log n comparisons. Never fails, and allocates
// nothing.
void longKeySort(LongList& list);

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_LONG_KEY_SORT_H_
