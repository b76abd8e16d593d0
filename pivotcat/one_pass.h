#ifndef CATORDER_PIVOTCAT_ONE_PASS_H_
#define CATORDER_PIVOTCAT_ONE_PASS_H_

#include "core/io/file_reader.h"
#include "core/options.h"

namespace catorder {

// pivotcat's default arrangement, where no comparison can fail and the order is that of the
// written-order keys (core/order/written_order.h), in one pass from text to buckets: each thread
// parses its range of a regular file (core/io/file_reader.h) once, straight into blocks by the
// top bits of the values' keys (pivotcat/bucket_blocks.h), then each thread takes a run of
// buckets at a time, sorts them in cache and writes their text in its turn
// (pivotcat/bucket_writer.h). Takes 4 bytes a value and a few MiB. Writes the bytes that
// reading, radixSort and writing would, and leaves standard input where they would. Returns
// false, having written nothing nor moved standard input, when the list does not take this
// path: one thread, input that is not a single regular file of 8 MiB and 2^19 counted values or
// more, a file whose text pays for fewer than two threads (passThreads, pivotcat/pass_rules.h:
// it takes as many as it pays for), anything but a plain count and as many plain values, a span for
// the counting sort, or keys bunched into buckets too large for the cache (judged first from a
// sample spread over the whole file, so that the order of the values does not matter); the caller
// then reads, sorts and writes it as usual. Throws what the reading throws when the file cannot be
// opened, and Failure on a write error. sizes: see readFileInRanges (tests make them small, so that
// short files cross many ranges and reads).
[[nodiscard]] bool arrangeFileInOnePass(const Options& options, FileRanges sizes = {});

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_ONE_PASS_H_
