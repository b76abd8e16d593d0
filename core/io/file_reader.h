// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_FILE_READER_H_
#define CATORDER_CORE_IO_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/io/list_reader.h"

namespace catorder {

// Sizes of the ranged reading, that tests may make small so that short files cross many
// ranges and reads. 0 stands for the default.
struct FileRanges {
  std::size_t minBytes = 0;   // shorter files are left to the sequential readers
  std::size_t readBytes = 0;  // what one pread asks for
  std::size_t minValues = 0;  // counted lists below this are left to them too
};

// Reads the regular file open at fd from its offset to its end (its size when reading begins)
// as readValues reads it through read, which reads the same descriptor on from its offset: the
// same list or the same exception. The file is cut into one range a thread, each beginning just
// after whitespace, and each thread preads and scans its own range into values of its own; one
// hand-off then puts them in place. From the first range that holds anything but plain items
// before the list is complete (an error, a read that fails, a file that shrank), readValues
// reads on through read from that range's start, after a replay of the count and of stand-ins
// for the values before it, so every rule and message is its own. When fd is standard input
// (stdinFd true), its offset is then left where the list ends, as readValuesOnThreads's
// consumed tells. Returns nullopt, having read nothing through read and left the offset as it
// was, when fd is no regular file, the file is short, or its count is not plain or below
// kMinParallelReadValues.
// REQUIRES: threads >= 2.
[[nodiscard]] std::optional<std::vector<std::int32_t>> readFileInRanges(int fd, bool stdinFd,
                                                                        const BlockReader& read,
                                                                        ReadRules rules,
                                                                        int threads,
                                                                        FileRanges sizes = {});

}  // namespace catorder

#endif  // CATORDER_CORE_IO_FILE_READER_H_
