#ifndef CATORDER_CORE_LIST_WRITER_H_
#define CATORDER_CORE_LIST_WRITER_H_

#include <cstdint>
#include <span>

namespace catorder {

// Writes the values to fd in decimal, back to back: no separator, and a line break after the
// last only when newline is set (even after an empty list).
// Throws Failure("write error: <reason>").
void writeValues(int fd, std::span<const std::int32_t> values, bool newline = false);

}  // namespace catorder

#endif  // CATORDER_CORE_LIST_WRITER_H_
