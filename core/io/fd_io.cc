// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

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
