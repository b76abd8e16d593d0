// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/read_ahead.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "core/io/fd_io.h"

namespace catorder {
namespace {

// A few full pipes: the reader may fall that far behind before the writer has to wait.
constexpr std::size_t kRingBytes = 4 * kPipeBytes;
// The thread reads once the ring has room for a full pipe, which one read then empties.
constexpr std::size_t kLeastRoom = kPipeBytes;

bool isReadOnce(int fd) {
  struct stat status = {};
  return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

}  // namespace

std::unique_ptr<ReadAhead> ReadAhead::start(int fd, Source source) {
  if (!isReadOnce(fd)) return nullptr;
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) return nullptr;
  std::unique_ptr<ReadAhead> ahead;
  try {
    ahead.reset(new ReadAhead(fd, wake, std::move(source),
                              std::make_unique_for_overwrite<char[]>(kRingBytes)));
  } catch (const std::bad_alloc&) {
    ::close(wake);
    return nullptr;
  }
  // A thread of a group: a small stack of its own, unmapped when it ends, rather than the
  // default one that the thread library would keep after it.
  if (!ahead->thread_.start([reading = ahead.get()] { reading->fill(); })) return nullptr;
  return ahead;
}

ReadAhead::ReadAhead(int fd, int wake, Source source, std::unique_ptr<char[]> ring)
    : fd_(fd), wake_(wake), source_(std::move(source)), ring_(std::move(ring)) {}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  roomMade_.notify_one();
  if (thread_.size() > 0) {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.joinAll();
  }
  ::close(wake_);
}

std::size_t ReadAhead::read(char* buf, std::size_t size) {
  assert(size > 0);
  std::unique_lock lock(mutex_);
  readable_.wait(lock, [&] { return put_ != taken_ || ended_ || handedBack_; });
  const std::size_t held = put_ - taken_;
  if (held == 0) {
    if (failure_) std::rethrow_exception(failure_);
    if (ended_) return 0;
    // Handed back: the thread is gone, and this one reads on where it stopped.
    try {
      const std::size_t got = source_(buf, size);
      ended_ = got == 0;
      return got;
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
      throw;
    }
  }
  // The thread fills only the ring's free part, so the held bytes are copied without the lock.
  const std::size_t from = taken_ % kRingBytes;
  const std::size_t wanted = std::min(size, held);
  const std::size_t first = std::min(wanted, kRingBytes - from);
  lock.unlock();
  std::memcpy(buf, ring_.get() + from, first);
  std::memcpy(buf + first, ring_.get(), wanted - first);
  lock.lock();
  taken_ += wanted;
  lock.unlock();
  roomMade_.notify_one();
  return wanted;
}

void ReadAhead::fill() {
  try {
    fillRing();
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    ended_ = true;
  }
  readable_.notify_one();
}

// Reads into the ring whenever it has room, until the end, a failure (which fill keeps), or the
// stop.
void ReadAhead::fillRing() {
  for (;;) {
    char* at = nullptr;
    std::size_t room = 0;
    {
      std::unique_lock lock(mutex_);
      roomMade_.wait(lock, [&] { return stopping_ || kRingBytes - (put_ - taken_) >= kLeastRoom; });
      if (stopping_) return;
      const std::size_t from = put_ % kRingBytes;
      at = ring_.get() + from;
      room = std::min(kRingBytes - (put_ - taken_), kRingBytes - from);
    }
    if (!awaitInput()) return;
    const std::size_t got = source_(at, room);
    {
      const std::lock_guard lock(mutex_);
      put_ += got;
      ended_ = got == 0;
    }
    readable_.notify_one();
    if (got == 0) return;
  }
}

// Waits until fd has input, or a hang-up or an error that the read then reports; false when the
// reading is to stop, or when poll fails and the reading is handed back to the reader.
bool ReadAhead::awaitInput() {
  pollfd ready[2] = {{.fd = fd_, .events = POLLIN, .revents = 0},
                     {.fd = wake_, .events = POLLIN, .revents = 0}};
  while (::poll(ready, 2, -1) < 0) {
    if (errno != EINTR) {
      const std::lock_guard lock(mutex_);
      handedBack_ = true;
      return false;
    }
  }
  return ready[1].revents == 0;
}

}  // namespace catorder
