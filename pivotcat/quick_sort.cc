#include "pivotcat/quick_sort.h"

#include <cassert>
#include <utility>

#include "core/concat_key.h"

namespace catorder {

// Each pass partitions [left, right] around a copy of its middle value: the left scan passes over
// values that belong ahead of the pivot, the right scan over values that belong behind it, and
// both stop at the pivot's own position at the latest. What remains is [left, j] and [i, right],
// disjoint, and each is sorted only when it holds two values or more. Which of the two goes first
// does not change which values meet, so the smaller one is sorted by recursion and the larger one
// by the loop: the stack then stays O(log n) deep however the pivots fall.
void quickSort(std::vector<std::int32_t>& v, int left, int right) {
  if (right < left) return;
  assert(left >= 0 && static_cast<std::size_t>(right) < v.size());
  std::int32_t* const values = v.data();
  for (;;) {
    const std::int32_t pivot = values[left + (right - left) / 2];
    int i = left;
    int j = right;
    do {
      while (Less<Key64>(pivot, values[i])) ++i;
      while (Less<Key64>(values[j], pivot)) --j;
      if (i <= j) {
        std::swap(values[i], values[j]);
        ++i;
        --j;
      }
    } while (i <= j);

    const bool sortUpper = i < right;
    const bool sortLower = left < j;
    if (sortUpper && sortLower) {
      if (right - i < j - left) {
        quickSort(v, i, right);
        right = j;
      } else {
        quickSort(v, left, j);
        left = i;
      }
    } else if (sortUpper) {
      left = i;
    } else if (sortLower) {
      right = j;
    } else {
      return;
    }
  }
}

}  // namespace catorder
