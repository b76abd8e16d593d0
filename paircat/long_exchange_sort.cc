/*
 * Orders a list of texts in place by comparing and swapping positions pairwise.
 */
#include "paircat/long_exchange_sort.h"

#include <cstddef>
#include <utility>

#include "core/order/long_order.h"
#include "core/order/written_order.h"

namespace catorder {

void longExchangeSort(LongList& list) {
  const LongLess less(list);
  const auto v = list.values();
  // Tests i + 1 < size, as size - 1 would wrap on an empty list.
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    for (std::size_t j = i + 1; j < v.size(); ++j) {
      if (writtenBefore(less, v[j], v[i])) std::swap(v[i], v[j]);
    }
  }
}

}  // namespace catorder
