// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "core/base/failure.h"

namespace catorder {
namespace {

[[noreturn]] void failWithErrno(std::string_view what) {
  throw Failure(std::string(what) + ": " + std::strerror(errno));
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until fd is ready for events. The call that follows gives the verdict: a hang-up or an
// error on the descriptor shows there as the end of input or as the error itself.
void waitFor(int fd, short events, std::string_view what) {
  pollfd ready{.fd = fd, .events = events, .revents = 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) failWithErrno(what);
  }
}

// The largest pipe the system lets a user make, from the file at path; fallback when it cannot be
// read or holds no number.
std::size_t pipeMaxSize(const char* path, std::size_t fallback) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fallback;
  char text[32];
  const ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  std::size_t size = 0;
  if (got <= 0 || std::from_chars(text, text + got, size).ec != std::errc()) return fallback;
  return size;
}

}  // namespace

std::size_t enlargePipe(int fd) { return enlargePipe(fd, "/proc/sys/fs/pipe-max-size"); }

std::size_t enlargePipe(int fd, const char* maxSizePath) {
  const std::size_t current = pipeSize(fd);
  if (current == 0) return 0;
  // The system rounds a size up to a power of two, so the limit is rounded down to one. Over the
  // user's quota a large pipe is refused where a smaller one may still be given.
  for (std::size_t wanted =
           std::bit_floor(std::min(kPipeBytes, pipeMaxSize(maxSizePath, kPipeBytes)));
       wanted > current; wanted /= 2) {
    const int given = ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(wanted));
    if (given > 0) return static_cast<std::size_t>(given);
  }
  return current;
}

std::size_t pipeSize(int fd) {
  struct stat status = {};
  if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return 0;
  const int size = ::fcntl(fd, F_GETPIPE_SZ);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::size_t readSome(int fd, char* buf, std::size_t size, std::string_view what) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (wouldBlock(errno)) {
      waitFor(fd, POLLIN, what);
    } else if (errno != EINTR) {
      failWithErrno(what);
    }
  }
}

bool readAt(int fd, char* buf, std::size_t size, std::uint64_t at, std::size_t& got) {
  got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, buf + got, size - got, static_cast<off_t>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::uint64_t> regularFileBytesLeft(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (offset < 0) return std::nullopt;
  return offset > status.st_size ? 0 : static_cast<std::uint64_t>(status.st_size - offset);
}

void writeAll(int fd, std::string_view data) {
  constexpr std::string_view kWhat = "write error";
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (wouldBlock(errno)) {
        waitFor(fd, POLLOUT, kWhat);
      } else if (errno != EINTR) {
        failWithErrno(kWhat);
      }
      continue;
    }
    data.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace catorder
