// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LONG_WRITER_H_
#define CATORDER_CORE_IO_LONG_WRITER_H_

#include "core/io/rules.h"
#include "core/order/long_list.h"

namespace catorder {

// Writes the list's values to fd in their order, each as an optional minus sign and its digits,
// with the rules' texts among them as writeValues (core/io/list_writer.h) has them: by default
// back to back, with no separator and no line break.
// Throws Failure("write error: <reason>").
void writeLongValues(int fd, const LongList& list, const WriteRules& rules = {});

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LONG_WRITER_H_
