#ifndef CATORDER_PIVOTCAT_PASS_RULES_H_
#define CATORDER_PIVOTCAT_PASS_RULES_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/sort/radix_sort.h"

namespace catorder {

// What pivotcat's passes from text to buckets or counts share: which lists they take, and how a
// bucket is sorted.

// Counted lists shorter than this are left to the usual way: measured against it, 10^6 values
// (10 MB) took a third less time in the one pass, 3 * 10^5 values (3 MB) 10% more.
inline constexpr std::size_t kMinOnePassValues = std::size_t{1} << 19;

// The least sample that tells anything of a list's span or of its buckets.
inline constexpr std::size_t kMinSample = 256;

// Whether a sample of a list of about `expected` values promises one for the counting sort
// (countingSortPays in core/sort/counting_sort.h): kMinSample values or more, within a narrow
// span.
[[nodiscard]] bool samplePromisesANarrowSpan(std::span<const std::int32_t> sample,
                                             std::uint64_t expected);

// Sorts the first `size` written-order keys (core/order/written_order.h) of room, stably; a
// bucket in order already, as in a list that was sorted, is left as it is after a look that ends
// within a few keys in any other order.
void sortBucketKeys(const radix_sort_detail::Room& room, std::size_t size);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_PASS_RULES_H_
