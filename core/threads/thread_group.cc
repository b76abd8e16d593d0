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

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define CATORDER_THREADS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define CATORDER_THREADS_SANITIZED 1
#endif
#endif

// A thread's static TLS: a few KiB, but close to a MiB under the sanitizers, whose runtimes keep
// their per-thread state there (ThreadSanitizer refuses a stack without room for it).
#ifdef CATORDER_THREADS_SANITIZED
constexpr std::size_t kTlsBytes = std::size_t{4} << 20;
#else
constexpr std::size_t kTlsBytes = std::size_t{64} << 10;
#endif

// What the thread library is given as the stack.
constexpr std::size_t kGivenStackBytes = kThreadStackBytes + kTlsBytes;

}  // namespace

std::size_t threadBytes() { return guardBytes() + kGivenStackBytes; }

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
  void* const stack = mmap(nullptr, guard + kGivenStackBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return false;
  pthread_attr_t attributes;
  bool ready = mprotect(stack, guard, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0;
  if (ready) {
    pthread_t handle{};
    ready = pthread_attr_setstack(&attributes, static_cast<char*>(stack) + guard,
                                  kGivenStackBytes) == 0 &&
            pthread_create(&handle, &attributes, entry, task) == 0;
    pthread_attr_destroy(&attributes);
    if (ready) threads_.push_back({handle, stack});
  }
  if (!ready) munmap(stack, guard + kGivenStackBytes);
  return ready;
}

void ThreadGroup::joinAll() noexcept {
  for (const Thread& thread : threads_) {
    pthread_join(thread.handle, nullptr);
    munmap(thread.stack, guardBytes() + kGivenStackBytes);
  }
  threads_.clear();
}

}  // namespace catorder
