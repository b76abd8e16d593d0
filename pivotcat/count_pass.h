#ifndef CATORDER_PIVOTCAT_COUNT_PASS_H_
#define CATORDER_PIVOTCAT_COUNT_PASS_H_

#include "core/io/file_reader.h"
#include "core/options.h"

namespace catorder {

// pivotcat's arrangement of a list whose values lie within a narrow span (countingSortPays in
// core/sort/counting_sort.h), in one pass from text to counts, on as many threads as its text
// pays for (passThreads, pivotcat/pass_rules.h), one or more: each thread parses its range of a
// regular file (core/io/file_reader.h) straight into counters of its own, one for every value that
// such a list may hold beside those of a sample taken first; the counters are summed, and the
// writer's threads make their shares of the values from the counts as they lay out the text
// (writeMadeValuesInParallel). No list of the values is held: a few MiB whatever its length. Writes
// the bytes that reading, countingSort and writing would (equivalent values in countingSort's
// order), and leaves standard input where they would. Returns false, having written nothing nor
// moved standard input, when the list does not take this path: --narrow, input that is not a single
// regular file of 1 MiB and 2^17 counted values or more, anything but a plain count and as many
// plain values, or values that the counting sort would not take (a sample tells most before any
// thread starts, a value outside the counters the rest); the caller then arranges it another way.
// Throws what the reading throws when the file cannot be opened, and Failure on a write error.
// sizes: see readFileInRanges (tests make them small, so that short files cross many ranges and
// reads).
[[nodiscard]] bool arrangeFileByCounts(const Options& options, FileRanges sizes = {});

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_COUNT_PASS_H_
