// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace catorder {
namespace {

// Below this a single thread faults the pages about as fast as a crew is woken.
constexpr std::size_t kMinBytesAThread = std::size_t{1} << 20;
// The background threads take the memory in pieces of this size and alignment, a huge page on
// x86-64, so that each huge page is cleared by one thread.
constexpr std::size_t kPieceBytes = std::size_t{2} << 20;
// Smaller memory holds at most one whole huge page.
constexpr std::size_t kMinHugePageBytes = std::size_t{4} << 20;

// Whether the system maps pages ahead when asked (Linux 5.14 and later).
#ifdef MADV_POPULATE_WRITE
constexpr bool kCanMapAhead = true;
#else
constexpr bool kCanMapAhead = false;
#endif

// The whole pages within [address, address + bytes), [first, end), and the page size; madvise
// takes whole pages, so the partial ones at the ends are left to the first writes.
struct Pages {
  std::uintptr_t first = 0;
  std::uintptr_t end = 0;
  std::size_t size = 0;
  [[nodiscard]] bool empty() const { return end <= first; }
};

Pages wholePages(void* address, std::size_t bytes) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return {};
  const auto page = static_cast<std::uintptr_t>(pageSize);
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  return {(start + page - 1) / page * page, (start + bytes) / page * page, page};
}

void populate([[maybe_unused]] std::uintptr_t from, [[maybe_unused]] std::uintptr_t to) {
#ifdef MADV_POPULATE_WRITE
  // A refusal (memory short) leaves the pages to be faulted when written.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the address as a pointer.
  static_cast<void>(madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE));
#endif
}

}  // namespace

void prefault(void* address, std::size_t bytes) {
  const Pages whole = wholePages(address, bytes);
  if (!whole.empty()) populate(whole.first, whole.end);
}

void adviseHugePages([[maybe_unused]] void* address, [[maybe_unused]] std::size_t bytes,
                     [[maybe_unused]] int threads) {
#ifdef MADV_HUGEPAGE
  if (threads < 2 || bytes < kMinHugePageBytes) return;
  // The system makes huge pages of the aligned ones among the whole pages.
  const Pages whole = wholePages(address, bytes);
  if (whole.empty()) return;
  // A refusal (huge pages turned off) leaves the memory to ordinary pages.
  // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the address as a pointer.
  void* const first = reinterpret_cast<void*>(whole.first);
  static_cast<void>(madvise(first, whole.end - whole.first, MADV_HUGEPAGE));
#endif
}

void prefaultInParallel(void* address, std::size_t bytes, Crew& crew) {
  const Pages whole = wholePages(address, bytes);
  if (!kCanMapAhead || whole.empty()) return;
  const std::size_t pages = (whole.end - whole.first) / whole.size;
  const std::size_t parts =
      std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(crew.threads()),
                                                     (whole.end - whole.first) / kMinBytesAThread));
  crew.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    populate(whole.first + pages * part / parts * whole.size,
             whole.first + pages * (part + 1) / parts * whole.size);
  });
}

PrefaultInBackground::PrefaultInBackground(void* address, std::size_t bytes, int threads) {
  const Pages whole = wholePages(address, bytes);
  if (!kCanMapAhead || whole.empty()) return;
  // The first and the last piece are cut to the memory.
  base_ = whole.first / kPieceBytes * kPieceBytes;
  end_ = whole.end;
  pieces_ = (end_ - base_ + kPieceBytes - 1) / kPieceBytes;
  const std::size_t wanted = std::min(static_cast<std::size_t>(std::max(threads, 0)),
                                      (end_ - whole.first) / kMinBytesAThread + 1);
  for (std::size_t t = 0; t < wanted; ++t) {
    const bool started = threads_.start([this, from = whole.first] {
      while (!stop_.load(std::memory_order_relaxed)) {
        const std::size_t piece = taken_.fetch_add(1, std::memory_order_relaxed);
        if (piece >= pieces_) return;
        const std::uintptr_t begin = base_ + piece * kPieceBytes;
        populate(std::max(from, begin), std::min(end_, begin + kPieceBytes));
      }
    });
    // No more threads to be had: the pages are mapped by those there are, or written.
    if (!started) break;
  }
}

PrefaultInBackground::~PrefaultInBackground() {
  stop_.store(true, std::memory_order_relaxed);
  threads_.joinAll();
}

}  // namespace catorder
