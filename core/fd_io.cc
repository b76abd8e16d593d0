/*
 * Reads and writes file descriptors through the system calls, repeating a call that a signal
 * interrupted and turning any other error into a Failure that ends in the system's reason.
 */
#include "core/fd_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/failure.h"

namespace catorder {
namespace {

[[noreturn]] void failWithErrno(const char* what) {
  throw Failure(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

std::size_t readSome(int fd, char* buf, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) failWithErrno("read error");
  }
}

void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      failWithErrno("write error");
    }
    // After a short write, the next round sends only the rest.
    data.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace catorder
