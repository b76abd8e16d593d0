#include "pivotcat/quick_sort.h"

#include <bit>
#include <cassert>

#include "core/order/concat_key.h"
#include "core/order/order_key.h"
#include "pivotcat/partition_sort.h"

namespace catorder {

// The comparisons: Less<Key64>, the program's own, for every partition, since which pairs the
// partitions compare decides whether a list with a non-negative ten-digit value is accepted at
// all; and past the depth limit LessWide, which never fails and agrees with Less<Key64> wherever
// that has a result. Lists without such a value are sorted by radixSort instead (arrange.cc), so
// no faster form of the same comparison is needed here.
void quickSort(std::vector<std::int32_t>& v, int left, int right) {
  if (right < left) return;
  assert(left >= 0 && static_cast<std::size_t>(right) < v.size());
  const int depthLimit =
      2 * static_cast<int>(std::bit_width(static_cast<unsigned>(right - left + 1)));
  partitionSort(
      v.data(), left, right, depthLimit,
      [](std::int32_t a, std::int32_t b) { return Less<Key64>(a, b); },
      [](std::int32_t a, std::int32_t b) { return LessWide(a, b); });
}

}  // namespace catorder
