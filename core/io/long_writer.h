// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LONG_WRITER_H_
#define CATORDER_CORE_IO_LONG_WRITER_H_

#include "core/order/long_list.h"

namespace catorder {

// Writes the list's values to fd in their order, each as an optional minus sign and its digits,
// back to back: no separator, and a line break after the last only when newline is set.
// Throws Failure("write error: <reason>").
void writeLongValues(int fd, const LongList& list, bool newline = false);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LONG_WRITER_H_
