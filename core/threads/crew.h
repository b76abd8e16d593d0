// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#ifndef CATORDER_CORE_THREADS_CREW_H_
#define CATORDER_CORE_THREADS_CREW_H_

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>

#include "core/threads/thread_group.h"

namespace catorder {

// The part's number, and the thread running it: a worker number that no two calls running at
// the same time share, so that a thread can keep scratch space in a slot of its own.
using PartWork = std::function<void(std::size_t part, int worker)>;

// The threads of one run: the caller's own and up to threads - 1 helpers, started once and
// asleep whenever there is no work, so that a run pays for starting them only once.
class Crew {
 public:
  // Starts the helpers; when the system gives fewer, the crew works with those it has. With
  // workBytes, it starts only as many as leave that much memory to be had besides their stacks:
  // the memory that the work is about to ask for, which one thread would need too, so that
  // more threads never fail where one would not.
  // REQUIRES: threads >= 1.
  explicit Crew(int threads, std::size_t workBytes = 0);
  // Wakes the helpers to end, and joins them.
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // The calling thread and the helpers.
  [[nodiscard]] int threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // Calls work(part, worker) once for every part in [0, parts), on up to maxThreads of the
  // crew's threads, and returns when every call has returned. Parts are handed out in
  // increasing order, each to the next thread that is free; worker is below
  // min(parts, maxThreads, threads()). With one thread, or at most one part, everything runs on
  // the calling thread, in order. When calls throw, parts not yet started are skipped, and the
  // exception of the lowest-numbered part that threw is rethrown: the one a single thread
  // would have thrown.
  // REQUIRES: called by one thread at a time, never from within work.
  void forEachPart(std::size_t parts, const PartWork& work, int maxThreads = kAllThreads);

  static constexpr int kAllThreads = std::numeric_limits<int>::max();

 private:
  class Job;
  void serve(int worker);

  // All under mutex_: the job on hand, its number (a helper takes part in each number once), how
  // many workers it has, how many helpers are still at it.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  Job* job_ = nullptr;
  std::size_t jobNumber_ = 0;
  int jobWorkers_ = 0;
  int helpersBusy_ = 0;
  bool ending_ = false;
  ThreadGroup helpers_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_THREADS_CREW_H_
