// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LONG_WRITER_H_
#define CATORDER_CORE_IO_LONG_WRITER_H_

#include <cstddef>

#include "core/io/rules.h"
#include "core/order/long_list.h"
#include "core/threads/crew.h"

namespace catorder {

// Writes the list's values to fd in their order, each as an optional minus sign and its digits,
// with the rules' texts among them as writeValues (core/io/list_writer.h) has them: by default
// back to back, with no separator and no line break.
// Throws Failure("write error: <reason>").
void writeLongValues(int fd, const LongList& list, const WriteRules& rules = {});

// Shorter lists are written by one thread: waking the others costs more than it saves (as for
// reading, core/io/parallel_long_reader.h).
inline constexpr std::size_t kMinParallelLongWriteValues = std::size_t{1} << 18;

// The same bytes as writeLongValues, laid out on the crew's threads in parts of partValues values,
// each in one of two buffers a thread and written as soon as the part before it has been, by
// whichever thread finds it next in line (core/io/part_writes.h; a part longer than its buffer
// writes each full buffer in its turn). When a write fails, nothing after it is written.
// Throws Failure("write error: <reason>"), and std::bad_alloc, before anything is written, when
// the buffers cannot be had.
// REQUIRES: partValues >= 1.
void writeLongValuesInParallel(int fd, const LongList& list, const WriteRules& rules, Crew& crew,
                               std::size_t partValues);

// As above on up to `threads` threads, started only for kMinParallelLongWriteValues values or
// more; other lists, and any list with one thread, are written by writeLongValues alone.
// REQUIRES: threads >= 1.
void writeLongValuesOnThreads(int fd, const LongList& list, const WriteRules& rules, int threads);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LONG_WRITER_H_
