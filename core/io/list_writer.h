// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LIST_WRITER_H_
#define CATORDER_CORE_IO_LIST_WRITER_H_

#include <cstdint>
#include <span>

namespace catorder {

// Writes the values to fd in decimal, back to back: no separator, and a line break after the
// last only when newline is set (even after an empty list).
// Throws Failure("write error: <reason>").
void writeValues(int fd, std::span<const std::int32_t> values, bool newline = false);

// Formats the values as writeValues writes them, at out, and returns the end of the text.
// REQUIRES: out has room for 11 bytes a value.
char* formatValues(std::span<const std::int32_t> values, char* out);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LIST_WRITER_H_
