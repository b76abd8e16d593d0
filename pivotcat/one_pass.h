#ifndef CATORDER_PIVOTCAT_ONE_PASS_H_
#define CATORDER_PIVOTCAT_ONE_PASS_H_

#include "core/io/file_reader.h"
#include "core/options.h"

namespace catorder {

// pivotcat's default arrangement, where no comparison can fail and the order is that of the
// written-order keys (core/order/written_order.h), in one pass from text to buckets: each thread
// parses its range of a regular file (core/io/file_reader.h) straight into keys dropped into
// their buckets by their top 12 bits (a first scan counts them), the buckets are sorted in cache,
// and the text is laid out from the keys by the writer. Takes 8 bytes a value and a few MiB.
// Writes the bytes that reading, radixSort and writing would, and leaves standard input where
// they would. Returns false, having written nothing nor moved standard input, when the list does
// not take this path: one thread, input that is not a single regular file of some MiB, anything
// but a plain count and as many plain values, or keys bunched into buckets too large for the
// cache; the caller then reads, sorts and writes it as usual. Throws what the reading throws when
// the file cannot be opened, and Failure on a write error. sizes: see readFileInRanges (tests
// make them small, so that short files cross many ranges and reads).
[[nodiscard]] bool arrangeFileInOnePass(const Options& options, FileRanges sizes = {});

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_ONE_PASS_H_
