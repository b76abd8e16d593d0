#ifndef CATORDER_CORE_FD_IO_H_
#define CATORDER_CORE_FD_IO_H_

#include <cstddef>
#include <string_view>

namespace catorder {

// Reads at most size bytes from fd into buf and returns how many; 0 at the end of input.
// A call interrupted by a signal is retried. Throws Failure("read error: <reason>").
[[nodiscard]] std::size_t readSome(int fd, char* buf, std::size_t size);

// Writes all of data to fd, continuing after short writes and interrupted calls.
// Throws Failure("write error: <reason>").
void writeAll(int fd, std::string_view data);

}  // namespace catorder

#endif  // CATORDER_CORE_FD_IO_H_
