#ifndef CATORDER_PIVOTCAT_PASS_RULES_H_
#define CATORDER_PIVOTCAT_PASS_RULES_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/io/file_reader.h"
#include "core/io/rules.h"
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

// The values that a pass makes room for, parsing the scan's list: as many as its text can hold
// (every value takes a digit and the whitespace after it), at most the count; without a count,
// what the sample promises (`expected`) and an eighth more: a list that needs more goes the usual
// way.
[[nodiscard]] std::size_t roomForList(const RangedScan& scan, ReadRules rules,
                                      std::uint64_t expected);

// Whether a pass takes the scan's list, parsed whole into room for it, of `total` values within
// [low, high]: as many as the count says (without one, no more than a list may hold), and neither
// empty nor of a span for the counting sort, which orders equivalent values its own way (that
// shows with a separator).
[[nodiscard]] bool passTakesTheList(const RangedScan& scan, ReadRules rules, std::size_t total,
                                    std::int32_t low, std::int32_t high);

// Sorts the first `size` written-order keys (core/order/written_order.h) of room, stably; a
// bucket in order already, as in a list that was sorted, is left as it is after a look that ends
// within a few keys in any other order.
void sortBucketKeys(const radix_sort_detail::Room& room, std::size_t size);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_PASS_RULES_H_
