// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/thread_group.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace catorder {
namespace {

// Below the stack, a page that no access may touch: a stack that overflows faults there
// instead of writing over whatever lies below.
std::size_t guardBytes() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
}

}  // namespace

bool ThreadGroup::launch(void* (*entry)(void*), void* task) noexcept {
  // Room for the thread's record first, so that a thread once started is always joined.
  if (threads_.size() == threads_.capacity()) {
    try {
      threads_.reserve(std::max<std::size_t>(4, 2 * threads_.size()));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  const std::size_t guard = guardBytes();
  void* const stack = mmap(nullptr, guard + kThreadStackBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return false;
  pthread_attr_t attributes;
  bool ready = mprotect(stack, guard, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0;
  if (ready) {
    pthread_t handle{};
    ready = pthread_attr_setstack(&attributes, static_cast<char*>(stack) + guard,
                                  kThreadStackBytes) == 0 &&
            pthread_create(&handle, &attributes, entry, task) == 0;
    pthread_attr_destroy(&attributes);
    if (ready) threads_.push_back({handle, stack});
  }
  if (!ready) munmap(stack, guard + kThreadStackBytes);
  return ready;
}

void ThreadGroup::joinAll() noexcept {
  for (const Thread& thread : threads_) {
    pthread_join(thread.handle, nullptr);
    munmap(thread.stack, guardBytes() + kThreadStackBytes);
  }
  threads_.clear();
}

}  // namespace catorder
