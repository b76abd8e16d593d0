#include "pivotcat/quick_sort.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "core/concat_key.h"
#include "pivotcat/partition_sort.h"

namespace catorder {
namespace {

// True when all the values are non-negative with one digit count of at most nine. For every pair
// of such values Less<Key64>(a, b) is a < b (texts of one length compare as numbers, and every key
// fits), so the sort can make the same comparisons with the same answers at the cost of a plain
// integer comparison.
bool shareOneShortDigitCount(const std::int32_t* first, const std::int32_t* last) {
  using concat_key_detail::digitCount;
  const auto [low, high] = std::minmax_element(first, last);
  if (*low < 0) return false;
  const std::uint32_t digits = digitCount(static_cast<std::uint32_t>(*low));
  return digits == digitCount(static_cast<std::uint32_t>(*high)) &&
         digits <= concat_key_detail::kShortDigits<Key64>;
}

}  // namespace

void quickSort(std::vector<std::int32_t>& v, int left, int right) {
  if (right < left) return;
  assert(left >= 0 && static_cast<std::size_t>(right) < v.size());
  std::int32_t* const values = v.data();
  const int depthLimit =
      2 * static_cast<int>(std::bit_width(static_cast<unsigned>(right - left + 1)));
  if (shareOneShortDigitCount(values + left, values + right + 1)) {
    partitionSort(values, left, right, depthLimit,
                  [](std::int32_t a, std::int32_t b) { return a < b; });
  } else {
    partitionSort(values, left, right, depthLimit,
                  [](std::int32_t a, std::int32_t b) { return Less<Key64>(a, b); });
  }
}

}  // namespace catorder
