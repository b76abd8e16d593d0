// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/counting_sort.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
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

std::vector<CountedValue> countedValuesInWrittenOrder(std::span<const std::uint32_t> counts,
                                                      std::int32_t low) {
  assert(counts.size() <= static_cast<std::size_t>(kCountingSpan));
  std::vector<std::uint64_t> keys;
  for (std::size_t slot = 0; slot < counts.size(); ++slot) {
    if (counts[slot] != 0) {
      keys.push_back(
          writtenOrderKey(static_cast<std::int32_t>(low + static_cast<std::int64_t>(slot))));
    }
  }
  std::sort(keys.begin(), keys.end());
  std::vector<CountedValue> counted;
  counted.reserve(keys.size());
  for (const std::uint64_t key : keys) {
    const std::int32_t value = valueOfWrittenOrderKey(key);
    counted.push_back({value, counts[static_cast<std::size_t>(std::int64_t{value} - low)]});
  }
  return counted;
}

void countingSort(std::span<std::int32_t> values, std::int32_t low, std::int32_t high) {
  assert(low <= high && std::int64_t{high} - low < kCountingSpan);
  const auto slot = [low](std::int32_t value) {
    return static_cast<std::size_t>(std::int64_t{value} - low);
  };
  // A list holds at most 2^30 values, so a count fits 32 bits.
  std::vector<std::uint32_t> counts(slot(high) + 1);
  for (const std::int32_t value : values) ++counts[slot(value)];

  auto next = values.begin();
  for (const CountedValue& counted : countedValuesInWrittenOrder(counts, low)) {
    next = std::fill_n(next, counted.copies, counted.value);
  }
}

}  // namespace catorder
