#include "pivotcat/arrange.h"

#include <algorithm>

#include "core/sort/counting_sort.h"
#include "core/sort/radix_sort.h"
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
    } else {
      radixSort(v, threads);
    }
  } else {
    quickSort(v, 0, static_cast<int>(v.size()) - 1);
  }
}

}  // namespace catorder
