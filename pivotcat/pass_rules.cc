#include "pivotcat/pass_rules.h"

#include <algorithm>

#include "core/order/written_order.h"
#include "core/sort/counting_sort.h"

namespace catorder {

bool samplePromisesANarrowSpan(std::span<const std::int32_t> sample, std::uint64_t expected) {
  if (sample.size() < kMinSample) return false;
  const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
  return countingSortPays(*low, *high, static_cast<std::size_t>(expected));
}

namespace {

bool inOrder(const std::uint64_t* keys, std::size_t size) {
  for (std::size_t i = 1; i < size; ++i) {
    if (radix_sort_detail::rank<kOrderKeyDigitBits>(keys[i]) <
        radix_sort_detail::rank<kOrderKeyDigitBits>(keys[i - 1])) {
      return false;
    }
  }
  return true;
}

}  // namespace

void sortBucketKeys(const radix_sort_detail::Room& room, std::size_t size) {
  if (!inOrder(room.keys(), size)) {
    radix_sort_detail::sortKeys<kOrderKeyDigitBits>(room.keys(), room.spare(), size, room, 1);
  }
}

}  // namespace catorder
