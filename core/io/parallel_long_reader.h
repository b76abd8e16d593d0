// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PARALLEL_LONG_READER_H_
#define CATORDER_CORE_IO_PARALLEL_LONG_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/io/list_reader.h"
#include "core/order/long_list.h"
#include "core/threads/crew.h"

namespace catorder {

// Reads as readLongValues does (core/io/long_reader.h), with the same list or the same exception
// for every input, parsing on the crew's threads. The input is read into one buffer (the list's
// digits stay where they lie in it, so the list costs the input's size plus 16 bytes a value),
// cut into blocks just after whitespace, and the blocks are scanned at once: first to count their
// items, then to place them. The scan takes only plain items (a sign and digits, then whitespace).
// When the list would need anything else (an error, "3-4", a strict count's trailing text, ...),
// readLongValues itself reads the whole input again, from the bytes held on, so every rule and
// message is its own; such input may hold its text twice for a while. With a count and no strict
// rule, reading stops soon after the last value, as one thread's does.
// Lists shorter than minValues, counted or not, are read by readLongValues alone; blockBytes is
// the size a block aims at. consumed, when given, is set as readLongValues sets it, whatever
// was read ahead. Throws what readLongValues throws.
// REQUIRES: blockBytes >= 1.
[[nodiscard]] LongList readLongValuesInParallel(const BlockReader& read, ReadRules rules,
                                                Crew& crew, std::size_t minValues,
                                                std::size_t blockBytes,
                                                std::uint64_t* consumed = nullptr);

// Shorter lists are read by one thread: the threads cost about what they save below it (a whole
// run of 2^17 values of 1 to 40 digits was 10% slower on threads, one of 2^18 30% faster).
inline constexpr std::size_t kMinParallelLongReadValues = std::size_t{1} << 18;

// Fills buf as a BlockReader does, with the crew's threads free to read parts of it at once
// (InputFiles::readOnCrew, core/io/input_files.h).
using CrewBlockReader = std::function<std::size_t(char* buf, std::size_t size, Crew& crew)>;

// As above on up to `threads` threads, started only for kMinParallelLongReadValues values or
// more; other input, and any input with one thread, is read by readLongValues alone. Once the
// threads are started, readOnCrew, when given, reads in place of read.
// REQUIRES: threads >= 1.
[[nodiscard]] LongList readLongValuesOnThreads(const BlockReader& read, ReadRules rules,
                                               int threads, std::uint64_t* consumed = nullptr,
                                               const CrewBlockReader* readOnCrew = nullptr);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PARALLEL_LONG_READER_H_
