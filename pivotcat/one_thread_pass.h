#ifndef CATORDER_PIVOTCAT_ONE_THREAD_PASS_H_
#define CATORDER_PIVOTCAT_ONE_THREAD_PASS_H_

#include "core/io/file_reader.h"
#include "core/options.h"

namespace catorder {

// pivotcat's default arrangement on one thread, where no comparison can fail: the one pass of
// arrangeFileInOnePass (pivotcat/one_pass.h) without the threads. The regular file is parsed
// once, in sequence, and each value goes straight into the bucket of its written-order key's
// top bits (pivotcat/key_buckets.h); each bucket's keys are then made and sorted in cache, and
// its text laid out from them. No list of values and no second array of them: the usual way's
// passes that count the buckets and spread the values are not needed. Takes 4 bytes a value and
// some MiB. A list whose sample is in written order is written as it stands instead
// (writeFileInOrder, pivotcat/in_order_pass.h), in 2 to 4 bytes a value. Writes the bytes that
// reading, radixSort and writing would, and leaves standard input where they would. Returns false,
// having written nothing nor moved standard input, when the list does not take this path: more
// than one thread for its text (passThreads, pivotcat/pass_rules.h), --narrow, input that is not a
// single regular file of 8 MiB and 2^19 counted values or more, anything but a plain count and as
// many plain values, a span for the counting sort, or a bucket too large for the cache (judged
// first from a sample spread over the file); the caller then reads, sorts and writes it as usual,
// from the file's start. Throws what the reading throws when the file cannot be opened, and
// Failure on a write error. sizes: see readFileInRanges.
[[nodiscard]] bool arrangeFileOnOneThread(const Options& options, FileRanges sizes = {});

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_ONE_THREAD_PASS_H_
