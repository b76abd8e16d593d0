#include "core/long_sort.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/long_order.h"

namespace catorder {

void longKeySort(LongList& list) {
  const LongLess less(list);
  // std::sort is in place: the list needs no second array of records.
  std::sort(list.values().begin(), list.values().end(),
            [less](const LongValue& x, const LongValue& y) { return less(y, x); });
}

void longExchangeSort(LongList& list) {
  const LongLess less(list);
  const auto v = list.values();
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    for (std::size_t j = i + 1; j < v.size(); ++j) {
      if (less(v[i], v[j])) std::swap(v[i], v[j]);
    }
  }
}

}  // namespace catorder
