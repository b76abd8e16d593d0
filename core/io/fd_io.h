// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_FD_IO_H_
#define CATORDER_CORE_IO_FD_IO_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace catorder {

// Reads at most size bytes from fd into buf and returns how many; 0 at the end of input.
// A call interrupted by a signal is retried, and on a non-blocking descriptor that has nothing
// yet the call waits until it has. Throws Failure("<what>: <reason>").
[[nodiscard]] std::size_t readSome(int fd, char* buf, std::size_t size,
                                   std::string_view what = "read error");

// Reads up to size bytes at offset at of the file fd into buf, in got; fewer only at the end of
// the file. Retries interrupted calls; false on a failed read. The file's offset stays.
[[nodiscard]] bool readAt(int fd, char* buf, std::size_t size, std::uint64_t at, std::size_t& got);

// The bytes of the regular file open at fd from its offset to its end, as its size is now;
// nullopt for any other descriptor, or when they cannot be told.
[[nodiscard]] std::optional<std::uint64_t> regularFileBytesLeft(int fd);

// Writes all of data to fd, continuing after short writes and interrupted calls, and waiting
// while a non-blocking descriptor is full. Throws Failure("write error: <reason>").
void writeAll(int fd, std::string_view data);

// What a pipe is enlarged to when the system allows: big enough that the program on the other
// end is woken some 16 times less often than by the usual 64 KiB.
inline constexpr std::size_t kPipeBytes = std::size_t{1} << 20;

// When fd is a pipe or FIFO, asks the system to enlarge its buffer to kPipeBytes, or as far
// towards it as /proc/sys/fs/pipe-max-size allows (kPipeBytes when that cannot be read), and
// returns the size it then has; 0 for any other descriptor. Never fails: a pipe that cannot be
// enlarged (over the user's quota, say) keeps its size.
std::size_t enlargePipe(int fd);

// As above, with the limit read from maxSizePath, so that tests can set it.
std::size_t enlargePipe(int fd, const char* maxSizePath);

// The size of fd's pipe buffer; 0 when fd is not a pipe or FIFO.
[[nodiscard]] std::size_t pipeSize(int fd);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_FD_IO_H_
