#ifndef CATORDER_PAIRCAT_EXCHANGE_PASSES_H_
#define CATORDER_PAIRCAT_EXCHANGE_PASSES_H_

#include <cstdint>

#include "core/order/written_order.h"

namespace catorder {

// The exchange sort behind exchangeSort, over any comparison with the contract of Less: for every
// index pair i < j of values[0] to values[count - 1] in turn, swaps the two when values[j] is
// written before values[i] (writtenBefore, core/order/written_order.h), which asks
// less(values[i], values[j]). If less throws, the values are left in some order and the
// exception goes on.
template <class Less>
void exchangePasses(std::int32_t* values, int count, Less less) {
  for (int i = 0; i < count - 1; ++i) {
    // values[i] stays in a register for its pass; a swap stores only values[j].
    std::int32_t current = values[i];
    try {
      for (int j = i + 1; j < count; ++j) {
        const std::int32_t other = values[j];
        if (writtenBefore(less, other, current)) {
          values[j] = current;
          current = other;
        }
      }
    } catch (...) {
      values[i] = current;
      throw;
    }
    values[i] = current;
  }
}

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_EXCHANGE_PASSES_H_
