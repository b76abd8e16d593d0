// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/thread_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

namespace catorder {
namespace {

// The CPUs in the affinity mask, or 0 when the mask cannot be read. A machine with more CPUs
// than a cpu_set_t holds needs a larger set, so the size doubles until the call accepts it.
int affinityCpuCount() {
  for (std::size_t cpus = CPU_SETSIZE; cpus <= (std::size_t{1} << 20); cpus *= 2) {
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus),
                                                               [](cpu_set_t* s) { CPU_FREE(s); });
    if (!set) return 0;
    if (sched_getaffinity(0, size, set.get()) == 0) return CPU_COUNT_S(size, set.get());
    if (errno != EINVAL) return 0;
  }
  return 0;
}

}  // namespace

int defaultThreadCount() { return std::clamp(affinityCpuCount(), 1, kMaxDefaultThreads); }

int threadCount(int requested) { return requested > 0 ? requested : defaultThreadCount(); }

std::optional<int> parseThreadCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Overflow check: stop as soon as the value is past the bound.
    if (value > kMaxThreads) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

}  // namespace catorder
