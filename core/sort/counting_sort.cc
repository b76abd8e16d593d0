// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/counting_sort.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "core/order/written_order.h"

// The comparison form: the written-order key, once per distinct value. A list whose values span a
// narrow range (small counts, digits, values below 10^4, many repeats) holds few distinct values,
// so it is cheaper to count each value's copies, in a table that stays in cache, and to sort only
// the distinct values by their keys, than to move every value through radix passes.

namespace catorder {

bool countingSortPays(std::int32_t low, std::int32_t high, std::size_t count) {
  const std::int64_t span = std::int64_t{high} - low;
  return span < kCountingSpan && static_cast<std::size_t>(span) < count;
}

void countingSort(std::span<std::int32_t> values, std::int32_t low, std::int32_t high) {
  assert(low <= high && std::int64_t{high} - low < kCountingSpan);
  const auto slot = [low](std::int32_t value) {
    return static_cast<std::size_t>(std::int64_t{value} - low);
  };
  // A list holds at most 2^30 values, so a count fits 32 bits.
  std::vector<std::uint32_t> counts(slot(high) + 1);
  for (const std::int32_t value : values) ++counts[slot(value)];

  std::vector<std::uint64_t> keys;
  for (std::int64_t value = low; value <= high; ++value) {
    const auto present = static_cast<std::int32_t>(value);
    if (counts[slot(present)] != 0) keys.push_back(writtenOrderKey(present));
  }
  std::sort(keys.begin(), keys.end());

  auto next = values.begin();
  for (const std::uint64_t key : keys) {
    const std::int32_t value = valueOfWrittenOrderKey(key);
    next = std::fill_n(next, counts[slot(value)], value);
  }
}

}  // namespace catorder
