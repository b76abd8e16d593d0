#ifndef CATORDER_PAIRCAT_EXCHANGE_PASSES_H_
#define CATORDER_PAIRCAT_EXCHANGE_PASSES_H_

#include <cstdint>

namespace catorder {

// The exchange sort behind exchangeSort, over any comparison: for every index pair i < j of
// values[0] to values[count - 1] in turn, swaps the two when less(values[i], values[j]).
// If less throws, the values are left in some order and the exception goes on.
template <class Less>
void exchangePasses(std::int32_t* values, int count, Less less) {
  for (int i = 0; i < count - 1; ++i) {
    // values[i] stays in a register for its pass; a swap stores only values[j].
    std::int32_t current = values[i];
    try {
      for (int j = i + 1; j < count; ++j) {
        const std::int32_t other = values[j];
        if (less(current, other)) {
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
