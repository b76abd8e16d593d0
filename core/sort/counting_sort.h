// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_COUNTING_SORT_H_
#define CATORDER_CORE_SORT_COUNTING_SORT_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace catorder {

// Lists whose values all lie in [low, high] with high - low below this take the counting sort.
inline constexpr std::int64_t kCountingSpan = std::int64_t{1} << 16;

// True when countingSort pays for a list of count values within [low, high]: a narrow span, and
// no more counters than values.
[[nodiscard]] bool countingSortPays(std::int32_t low, std::int32_t high, std::size_t count);

// Sorts the values in place in written order, as radixSort does, by counting how often each
// value occurs.
// REQUIRES: every value lies in [low, high], and high - low < kCountingSpan.
void countingSort(std::span<std::int32_t> values, std::int32_t low, std::int32_t high);

// A value of a list and how often it occurs there.
struct CountedValue {
  std::int32_t value;
  std::uint32_t copies;
};

// The values of a list told by its counts (counts[i] copies of low + i), each once with its
// copies, in the order that countingSort writes them: for a caller that counts a list without
// holding it, and writes what countingSort would have (equivalent values such as 12 and 1212
// in the same order, which shows with a separator).
// REQUIRES: low + counts.size() - 1 fits 32 bits, and counts.size() <= kCountingSpan.
[[nodiscard]] std::vector<CountedValue> countedValuesInWrittenOrder(
    std::span<const std::uint32_t> counts, std::int32_t low);

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_COUNTING_SORT_H_
