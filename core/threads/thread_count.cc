// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/thread_count.h"

#include <sched.h>
#include <sys/resource.h>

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

// Under an address-space limit (ulimit -v), one thread for every this much of it: each thread
// holds buffers and a stack of its own, and the list itself needs the rest, so that a limit that
// one thread gets by with still leaves the list its room however many threads are asked for.
constexpr rlim_t kAddressSpacePerThread = rlim_t{32} << 20;

int threadsThatTheAddressSpaceAllows() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMaxThreads;
  return static_cast<int>(
      std::clamp<rlim_t>(limit.rlim_cur / kAddressSpacePerThread, 1, kMaxThreads));
}

}  // namespace

int defaultThreadCount() { return std::clamp(affinityCpuCount(), 1, kMaxDefaultThreads); }

int threadCount(int requested) {
  return std::min(requested > 0 ? requested : defaultThreadCount(),
                  threadsThatTheAddressSpaceAllows());
}

int threadsForWork(int threads, std::uint64_t work, std::uint64_t perThread) {
  const std::uint64_t shares = work / perThread;
  return shares >= static_cast<std::uint64_t>(threads) ? threads
                                                       : std::max(1, static_cast<int>(shares));
}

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
