#include "pivotcat/arrange.h"

#include <algorithm>

#include "pivotcat/quick_sort.h"
#include "pivotcat/radix_sort.h"

namespace catorder {

void arrangeList(std::vector<std::int32_t>& v, bool wide) {
  // Two values of up to nine digits, of either sign, always have both keys within 64 bits.
  const bool keysAlwaysFit =
      std::none_of(v.begin(), v.end(), [](std::int32_t value) { return value >= 1000000000; });
  if (wide || keysAlwaysFit) {
    radixSort(v);
  } else {
    quickSort(v, 0, static_cast<int>(v.size()) - 1);
  }
}

}  // namespace catorder
