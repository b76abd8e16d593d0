#include "pivotcat/arrange.h"

#include <algorithm>

#include "core/order/order_key.h"
#include "core/sort/counting_sort.h"
#include "core/sort/radix_sort.h"
#include "core/sort/radix_sort_by_key.h"
#include "core/threads/crew.h"
#include "pivotcat/quick_sort.h"

namespace catorder {

void arrangeList(std::vector<std::int32_t>& v, bool wide, int threads) {
  if (v.empty()) return;
  // Plain minimum and maximum, which the compiler turns into vector instructions: several times
  // faster than std::minmax_element, which has to find the values' places.
  std::int32_t low = v.front();
  std::int32_t high = v.front();
  for (const std::int32_t value : v) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Two values of up to nine digits, of either sign, always have both keys within 64 bits.
  const bool keysAlwaysFit = high < 1000000000;
  if (wide || keysAlwaysFit) {
    if (countingSortPays(low, high, v.size())) {
      countingSort(v, low, high);
    } else if (threads > 1 && v.size() >= kMinParallelSortValues) {
      // An arranged list is found in one look on one thread, as radixSort finds it.
      if (isArranged(v)) return;
      // Helpers only as far as the sort's own memory is there besides them: the scratch list,
      // 128 KiB a thread and up to 2 MiB of counts (radixSortByKey).
      Crew crew(threads, v.size() * sizeof(std::int32_t) +
                             static_cast<std::size_t>(threads) * (std::size_t{128} << 10) +
                             (std::size_t{2} << 20));
      // Ascending in the order that the values are written, as radixSort sorts them.
      radixSortByKey(
          v, [](std::int32_t value) { return ~orderKey(value); }, crew);
    } else {
      radixSort(v);
    }
  } else {
    quickSort(v, 0, static_cast<int>(v.size()) - 1);
  }
}

}  // namespace catorder
