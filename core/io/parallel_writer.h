// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PARALLEL_WRITER_H_
#define CATORDER_CORE_IO_PARALLEL_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "core/io/rules.h"
#include "core/threads/crew.h"

namespace catorder {

// The values that one thread formats at a time: the text of a part is at most 11 bytes a value,
// so a thread's buffer stays below 200 KiB. Into a pipe a part holds more, enough values that
// their text fills the pipe.
inline constexpr std::size_t kValuesPerWritePart = std::size_t{16} * 1024;

// Shorter lists are written by one thread, with writeValues: waking the others costs more than
// it saves.
inline constexpr std::size_t kMinParallelWriteValues = std::size_t{1} << 18;

// Writes the same bytes as writeValues (core/io/list_writer.h): the values in decimal, with the
// rules' texts among them. The crew's threads lay out parts of kValuesPerWritePart values each in
// two buffers a thread, and each part is written as soon as the one before it has been, by
// whichever thread finds it next in line (core/io/part_writes.h), so no thread waits to be woken
// for its turn and into a pipe the text is handed over rather than copied (a part whose
// separators overfill its buffer writes each full buffer in its turn). A crew of one thread
// writes from the calling thread. When a write fails, nothing after it is written.
// Throws Failure("write error: <reason>").
void writeValuesInParallel(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                           Crew& crew);

// As above on up to `threads` threads, started only for kMinParallelWriteValues values or more,
// and one for every 4 MiB of their text (judged from a sample of the values); other lists, and
// any list with one thread, are written by writeValues alone.
// REQUIRES: threads >= 1.
void writeValuesOnThreads(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                          int threads);

// Makes the values [from, from + size) of a list at out, for a writer that never holds the list
// whole (one known by how often each value occurs).
using MakeValues = std::function<void(std::size_t from, std::size_t size, std::int32_t* out)>;

// Writes the same bytes as writeValuesInParallel would for the list of `size` values that make
// gives, none with a text longer than longestText bytes: each thread makes its part's values a
// piece at a time in a room of its own and lays out their text, so that the list is never held.
// Since the text's length is bounded, a part is as long as fits a buffer of some hundreds of KiB,
// and the parts are few. A shorter list,
// or a crew of one thread, is made and written a piece at a time by the calling thread. Throws
// Failure("write error: <reason>"), and std::bad_alloc, before anything is written, when not even
// one thread's buffers can be had.
// REQUIRES: 1 <= longestText <= kLongestValueText (core/io/list_writer.h).
void writeMadeValuesInParallel(int fd, std::size_t size, const MakeValues& make,
                               std::size_t longestText, const WriteRules& rules, Crew& crew);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PARALLEL_WRITER_H_
