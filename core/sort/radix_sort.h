// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_RADIX_SORT_H_
#define CATORDER_CORE_SORT_RADIX_SORT_H_

#include <cstdint>
#include <span>

namespace catorder {

// Sorts the values in place, largest first, by their order keys (core/order/order_key.h):
// afterwards no x stands before a y with LessWide(x, y). Never fails for lack of key range; where
// no comparison of Less<Key64> can fail (no non-negative ten-digit value), the text is that of
// quickSort. Uses about 4 bytes a value of extra memory for lists above 65536 values, 1 MiB below.
// Throws std::bad_alloc when that memory is not there; values then hold the same values.
void radixSort(std::span<std::int32_t> values);

// True when the values already stand in an order that the sort would leave (a list arranged
// before): one look at each value's key, ending at the first pair out of order.
[[nodiscard]] bool isArranged(std::span<const std::int32_t> values);

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_RADIX_SORT_H_
