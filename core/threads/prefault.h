// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#ifndef CATORDER_CORE_THREADS_PREFAULT_H_
#define CATORDER_CORE_THREADS_PREFAULT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/threads/crew.h"
#include "core/threads/thread_group.h"

namespace catorder {

// A page fault can cost a few microseconds (on virtual machines), and a thread that first
// touches a list of millions of values alone then spends milliseconds in them: these have the
// system take fewer faults, or take them ahead of the writes on other threads. The memory's
// contents are left as they are. Where the system cannot (without transparent huge pages, Linux
// before 5.14, other systems) they do nothing.

// Asks the system to back the `bytes` bytes at `address` with huge pages (2 MiB on x86-64), so
// that filling them takes one fault for hundreds of pages, when `threads` threads (two or more)
// fill them; for less than 4 MiB it does nothing. Not for one thread: a huge page is taken whole
// from the system's largest free blocks, the first that a virtual machine's host takes back when
// another process frees memory, and one thread alone then waits for every page of it (80 MiB
// cost 0.2 s of system time so, against 0.02 to 0.08 s in ordinary pages).
void adviseHugePages(void* address, std::size_t bytes, int threads);

// Maps the whole pages of the `bytes` bytes at `address` on the calling thread, in one call rather
// than a fault a page: about half the cost of faulting them one by one as they are written.
void prefault(void* address, std::size_t bytes);

// Maps the pages of the `bytes` bytes at `address`, split among the crew's threads.
void prefaultInParallel(void* address, std::size_t bytes, Crew& crew);

// Maps the pages of the `bytes` bytes at `address` on up to `threads` threads of its own while
// the caller goes on, from the first in pieces of a huge page each (so that no two threads
// clear one huge page at once), for a caller that fills the memory from its start more slowly
// than they map it: values that come from a pipe, whose fills would otherwise each wait for
// fresh pages in turn. When destroyed, stops and joins the threads. The memory must stay
// allocated until then. Threads that cannot be had are done without.
class PrefaultInBackground {
 public:
  PrefaultInBackground(void* address, std::size_t bytes, int threads);
  PrefaultInBackground(const PrefaultInBackground&) = delete;
  PrefaultInBackground& operator=(const PrefaultInBackground&) = delete;
  ~PrefaultInBackground();

 private:
  std::uintptr_t base_ = 0;  // the huge page boundary at or below the first whole page
  std::uintptr_t end_ = 0;
  std::size_t pieces_ = 0;
  std::atomic<std::size_t> taken_{0};
  std::atomic<bool> stop_{false};
  // Last, so that the threads are joined before anything they use goes.
  ThreadGroup threads_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_THREADS_PREFAULT_H_
