// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#ifndef CATORDER_CORE_THREADS_THREAD_COUNT_H_
#define CATORDER_CORE_THREADS_THREAD_COUNT_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace catorder {

// The default never goes above this: past it the work of one run stops getting faster, while a
// busy machine is shared with other work.
inline constexpr int kMaxDefaultThreads = 16;

// The most threads a run may be given. Each thread keeps a few hundred KiB of buffers, so this
// keeps a run within its memory bound whatever the command line asks for.
inline constexpr int kMaxThreads = 64;

// The number of CPUs this process may run on (its affinity mask), from 1 to kMaxDefaultThreads.
[[nodiscard]] int defaultThreadCount();

// The threads that a run may use: `requested` when the command line gives a number (above 0),
// otherwise the default; under an address-space limit, no more than one for every 32 MiB of it.
[[nodiscard]] int threadCount(int requested);

// How many of `threads` a job of `work` (bytes, values: the caller's unit) takes when a thread
// pays only for `perThread` of it or more: one for every perThread, at least one, at most
// threads. A thread costs the same to start, wake and end whatever its share, so a short job
// spread over all of them ends later than on a few. The one rule for every pass that picks its
// threads by its work; each caller says what its break-even share is and how it was measured.
// REQUIRES: threads >= 1, perThread >= 1.
[[nodiscard]] int threadsForWork(int threads, std::uint64_t work, std::uint64_t perThread);

// The N of --threads=N: decimal digits only, no sign or spaces, with a value from 1 to
// kMaxThreads. Empty when the text is anything else.
[[nodiscard]] std::optional<int> parseThreadCount(std::string_view text);

}  // namespace catorder

#endif  // CATORDER_CORE_THREADS_THREAD_COUNT_H_
