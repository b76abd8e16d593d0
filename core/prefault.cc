#include "core/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace catorder {
namespace {

// Below this a single thread faults the pages about as fast as a crew is woken.
constexpr std::size_t kMinBytesAThread = std::size_t{1} << 20;

}  // namespace

void prefaultInParallel(void* address, std::size_t bytes, Crew& crew) {
#ifdef MADV_POPULATE_WRITE
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  const auto page = static_cast<std::uintptr_t>(pageSize);
  // madvise takes whole pages; the partial ones at the ends are left to the first writes.
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + bytes) / page * page;
  if (end <= first) return;
  const std::size_t pages = (end - first) / page;
  const std::size_t parts =
      std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(crew.threads()),
                                                     (end - first) / kMinBytesAThread));
  crew.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    const std::uintptr_t from = first + pages * part / parts * page;
    const std::uintptr_t to = first + pages * (part + 1) / parts * page;
    // A refusal (an old kernel, memory short) leaves the pages to be faulted when written.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the address as a pointer.
    static_cast<void>(madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE));
  });
#else
  static_cast<void>(address);
  static_cast<void>(bytes);
  static_cast<void>(crew);
#endif
}

}  // namespace catorder
