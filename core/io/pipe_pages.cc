// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/pipe_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <new>

#include "core/io/fd_io.h"
#include "core/threads/prefault.h"

namespace catorder {
namespace {

std::size_t roundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

void* mapPages(void* at, std::size_t bytes, int flags) {
  return ::mmap(at, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
}

// `bytes` bytes starting on a multiple of `align`: mapped with room to spare, which is unmapped.
char* mapAligned(std::size_t bytes, std::size_t align) {
  void* const block = mapPages(nullptr, bytes + align, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  auto* const start = static_cast<char*>(block);
  const auto at = reinterpret_cast<std::uintptr_t>(start);
  char* const aligned = start + (roundUp(at, align) - at);
  if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
  ::munmap(aligned + bytes, static_cast<std::size_t>(start + align - aligned));
  return aligned;
}

}  // namespace

PipePages::PipePages(std::size_t bytes, Size pages)
    : unit_(pages == Size::kHuge ? kHugePageBytes
                                 : static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
  size_ = roundUp(std::max<std::size_t>(bytes, 1), unit_);
  if (pages == Size::kHuge) {
    data_ = mapAligned(size_, unit_);
    // A refusal (huge pages turned off) leaves the room to small pages.
    static_cast<void>(::madvise(data_, size_, MADV_HUGEPAGE));
    return;
  }
  void* const block = mapPages(nullptr, size_, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(block);
  // Small pages: a huge page would be split at the first pages let go of.
  static_cast<void>(::madvise(block, size_, MADV_NOHUGEPAGE));
}

PipePages::PipePages(PipePages&& other) noexcept
    : data_(other.data_), size_(other.size_), unit_(other.unit_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

PipePages::~PipePages() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

void PipePages::hand(int fd, std::string_view text) const {
  assert(text.data() == data_ && text.size() <= size_);
  iovec left{.iov_base = data_, .iov_len = text.size()};
  while (left.iov_len > 0) {
    const ssize_t given = ::vmsplice(fd, &left, 1, 0);
    if (given > 0) {
      left.iov_base = static_cast<char*>(left.iov_base) + given;
      left.iov_len -= static_cast<std::size_t>(given);
    } else if (given < 0 && errno == EINTR) {
      continue;
    } else {
      // A reader gone, a descriptor that is not ready, a system without vmsplice: write says
      // what it says of the rest, as it would have of the whole.
      writeAll(fd, std::string_view(static_cast<const char*>(left.iov_base), left.iov_len));
      break;
    }
  }
}

void PipePages::drop() const {
  if (size_ > 0) static_cast<void>(::madvise(data_, size_, MADV_DONTNEED));
}

void PipePages::letGo(std::size_t bytes) const {
  // Our mapping of the pages ends, and the next touch of each address gets a fresh page, so what
  // the pipe holds is never written again. A mapping that will not drop them (a locked one) is
  // mapped anew in place, which drops them as well.
  const std::size_t pages = std::min(roundUp(bytes, unit_), size_);
  if (pages == 0) return;
  if (::madvise(data_, pages, MADV_DONTNEED) != 0 &&
      mapPages(data_, pages, MAP_FIXED) == MAP_FAILED) {
    throw std::bad_alloc();
  }
  // The room is about to be filled again: its fresh pages are mapped in one call.
  prefault(data_, pages);
}

}  // namespace catorder
