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

// The text that a thread of a pass from a file pays for: below it a thread's start, its fresh
// memory and its share of the hand-offs cost more than its part of the parse saves. Measured on
// 15 cores (default threads against one, whole runs, medians of 15 in turn, loads of 1 to 3):
// at 10^6 values (10 MB, 4 threads) nine-digit values 0.50 of one thread's time, either sign
// 0.43, a sorted list 0.92 (on 15 threads 1.01 to 1.2: its one thread writes it as it stands);
// at 3 * 10^6, 0.35 and 0.68, and the counted lists 0.54 below 10^4 (14.7 MB, 7 threads, from
// 0.69 on 15) and 0.57 of a hundred values (8.7 MB, 4 threads, from 0.80). A share of 1 MiB
// (9 threads at 10^6) left the sorted list at 0.99 and the counted ones at 0.70 to 0.84; 3 MiB
// was no better than 2. A file of 30 MB (3 * 10^6 nine-digit values) takes 14 threads, one of
// 32 MiB and more the default's 15 or 16, as every file took before.
inline constexpr std::uint64_t kPassBytesPerThread = std::uint64_t{2} << 20;

// How many of `threads` a pass takes for the regular file open at fd, by the text left in it from
// its offset on (regularFileBytesLeft, core/io/fd_io.h): one for every kPassBytesPerThread of it
// (sizes.minThreadBytes where a test gives it), by threadsForWork (core/threads/thread_count.h).
// The one pass on threads (pivotcat/one_pass.h) takes the file where this gives two or more, the
// one-thread pass (pivotcat/one_thread_pass.h) where it gives one, and the counting pass
// (pivotcat/count_pass.h) takes as many.
[[nodiscard]] int passThreads(int threads, int fd, const FileRanges& sizes);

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
