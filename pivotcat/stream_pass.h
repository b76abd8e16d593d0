#ifndef CATORDER_PIVOTCAT_STREAM_PASS_H_
#define CATORDER_PIVOTCAT_STREAM_PASS_H_

#include <cstddef>

#include "core/options.h"

namespace catorder {

// Sizes of the pass from a stream, that tests make small so that short lists cross many
// windows. 0 stands for the default.
struct StreamSizes {
  std::size_t windowBytes = 0;  // what a window of the input holds
  std::size_t minValues = 0;    // counted lists below this go the usual way
};

// The one pass of pivotcat/one_pass.h for input that can be neither cut into ranges nor read
// twice: standard input or a sole FILE that is a pipe, a FIFO or a socket. The input is read
// ahead into windows of a few MiB, each cut just after whitespace into a few blocks a thread;
// while one thread reads the next window, the others parse the blocks and drop the previous
// window's values into blocks by bucket (pivotcat/bucket_blocks.h), each into its own
// thread's lane; then the buckets are sorted in cache and written (pivotcat/bucket_writer.h).
// Since the lanes do not keep the input's order, it is taken only where that order cannot
// show: without a separator. A list whose first window spans little is counted rather than
// dropped into buckets (pivotcat/stream_counts.h). Returns false, having read nothing, for any
// other input, --narrow, a separator, --no-count or one thread. Once it has read, it arranges the
// list itself, whatever it turns out to be: input whose count is not plain or short is read, sorted
// and written the usual way after a replay of what it read; from the first block holding anything
// but plain values, or where the count and the values do not match, readValues reads on after a
// replay of the count and of stand-ins for the values taken, so that every rule, message and number
// an error names is one thread's; and a list whose buckets are too large for the cache is sorted as
// a whole. Throws what the usual way throws.
[[nodiscard]] bool arrangeStreamInOnePass(const Options& options, StreamSizes sizes = {});

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_STREAM_PASS_H_
