// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_FD_IO_H_
#define CATORDER_CORE_IO_FD_IO_H_

#include <cstddef>
#include <string_view>

namespace catorder {

// Reads at most size bytes from fd into buf and returns how many; 0 at the end of input.
// A call interrupted by a signal is retried, and on a non-blocking descriptor that has nothing
// yet the call waits until it has. Throws Failure("<what>: <reason>").
[[nodiscard]] std::size_t readSome(int fd, char* buf, std::size_t size,
                                   std::string_view what = "read error");

// Writes all of data to fd, continuing after short writes and interrupted calls, and waiting
// while a non-blocking descriptor is full. Throws Failure("write error: <reason>").
void writeAll(int fd, std::string_view data);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_FD_IO_H_
