#include "paircat/exchange_sort.h"

#include <utility>

#include "core/concat_key.h"
#include "core/number_list.h"

namespace catorder {

void exchangeSort() {
  std::int32_t* const values = d.data();
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (Less<Key32>(values[i], values[j])) std::swap(values[i], values[j]);
    }
  }
}

}  // namespace catorder
