// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#ifndef CATORDER_CORE_THREADS_THREAD_GROUP_H_
#define CATORDER_CORE_THREADS_THREAD_GROUP_H_

#include <pthread.h>

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace catorder {

// The stack of each thread of a group. The system's default (8 MiB) is address space reserved
// for every thread, and under an address-space limit (ulimit -v) a few dozen threads would take
// what one thread needs for the list. The deepest code that runs on these threads is the radix
// sort's pass over entries (core/sort/radix_sort_by_key.h), which keeps 32 KiB of counts on the
// stack at each of its levels, at most 11 of them below the first pass; this holds all 11 with
// about 150 KiB to spare.
inline constexpr std::size_t kThreadStackBytes = std::size_t{512} << 10;

// The address space that each thread of a group takes: its stack, the guard page below it, and
// the static TLS that the thread library keeps at the top of the stack it is given.
[[nodiscard]] std::size_t threadBytes();

// Threads with stacks of kThreadStackBytes, started one at a time and joined together. Unlike
// std::thread, starting one never throws: a thread that the system cannot give, or the memory
// to start one, is one the caller does without. The stacks are the group's own, mapped when a
// thread starts and unmapped when it is joined: the thread library keeps the stacks of ended
// threads for later ones (up to 40 MiB in glibc), which would hold their address space through
// the rest of the run.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;
  // Joins the threads.
  ~ThreadGroup() { joinAll(); }

  // Runs body() on a new thread; false, with nothing started, when no thread can be had.
  // REQUIRES: body() does not throw, and moving Body does not either.
  template <class Body>
  [[nodiscard]] bool start(Body body) noexcept {
    Body* const task = new (std::nothrow) Body(std::move(body));
    if (task == nullptr) return false;
    if (launch(&run<Body>, task)) return true;
    delete task;
    return false;
  }

  // Waits for every thread started to end.
  void joinAll() noexcept;

  // The threads started and not yet joined.
  [[nodiscard]] std::size_t size() const { return threads_.size(); }

 private:
  template <class Body>
  static void* run(void* task) noexcept {
    const std::unique_ptr<Body> body(static_cast<Body*>(task));
    (*body)();
    return nullptr;
  }

  bool launch(void* (*entry)(void*), void* task) noexcept;

  struct Thread {
    pthread_t handle;
    void* stack;  // the mapping, its guard page first
  };
  std::vector<Thread> threads_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_THREADS_THREAD_GROUP_H_
