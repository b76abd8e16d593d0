#include "paircat/exchange_sort.h"

#include "core/concat_key.h"
#include "core/number_list.h"

namespace catorder {

void exchangeSort() {
  std::int32_t* const values = d.data();
  const int count = n;
  for (int i = 0; i < count - 1; ++i) {
    // d[i] stays in a register for its pass; a swap stores only d[j].
    std::int32_t current = values[i];
    try {
      for (int j = i + 1; j < count; ++j) {
        const std::int32_t other = values[j];
        if (Less<Key32>(current, other)) {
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
