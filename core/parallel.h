#ifndef CATORDER_CORE_PARALLEL_H_
#define CATORDER_CORE_PARALLEL_H_

#include <cstddef>
#include <functional>

namespace catorder {

// The part's number, and the thread running it: a worker number below
// min(threads, parts) that no two calls running at the same time share, so that a thread can
// keep scratch space in a slot of its own.
using PartWork = std::function<void(std::size_t part, int worker)>;

// Calls work(part, worker) once for every part in [0, parts), on up to `threads` threads (the
// calling thread among them), and returns when every call has returned. Parts are handed out
// in increasing order, each to the next thread that is free; threads that have nothing to do
// sleep. With one thread, or at most one part, everything runs on the calling thread, in order.
// When calls throw, parts not yet started are skipped, and the exception of the lowest-numbered
// part that threw is rethrown: the one a single thread would have thrown.
// REQUIRES: threads >= 1.
void forEachPart(int threads, std::size_t parts, const PartWork& work);

}  // namespace catorder

#endif  // CATORDER_CORE_PARALLEL_H_
