// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PARALLEL_READER_H_
#define CATORDER_CORE_IO_PARALLEL_READER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/list_reader.h"
#include "core/threads/crew.h"

namespace catorder {

// Reads as readValues does (core/io/list_reader.h), with the same list or the same exception for
// every input, parsing on the crew's threads. The input is taken in windows of a few MiB, each
// cut into blocks just after whitespace, where no item can begin or end; the blocks are scanned
// at once. The scan takes only plain items (a sign and up to ten digits, then whitespace). From
// the first block holding anything else (an error, "3-4", a strict count's trailing text, ...)
// readValues itself reads the rest, after a replay of the count and of stand-ins for the values
// already taken, so every rule and message is its own, and so is the number an error names.
// Throws what readValues throws. consumed, when given, is set as readValues sets it.
[[nodiscard]] std::vector<std::int32_t> readValuesInParallel(const BlockReader& read,
                                                             ReadRules rules, Crew& crew,
                                                             std::uint64_t* consumed = nullptr);

// Counted lists shorter than this are read by one thread: below it the threads' windows cost
// about what they save (measured at 10^6 short values).
inline constexpr std::size_t kMinParallelReadValues = std::size_t{1} << 21;

// As above on up to `threads` threads, started only for a counted list of kMinParallelReadValues
// or more, or input without a count longer than one window; shorter input, and any input with
// one thread, is read by readValues alone. While it does, other threads map the memory of a
// counted list of 2^17 values or more (core/threads/prefault.h). consumed, when given, is set
// as readValues sets it, whatever the number of threads.
// REQUIRES: threads >= 1.
[[nodiscard]] std::vector<std::int32_t> readValuesOnThreads(const BlockReader& read,
                                                            ReadRules rules, int threads,
                                                            std::uint64_t* consumed = nullptr);

// As above with windows of windowBytes, so that tests can cross many windows with short input;
// consumed, when given, is set as readValues sets it.
// REQUIRES: windowBytes >= 2.
[[nodiscard]] std::vector<std::int32_t> readValuesInParallel(const BlockReader& read,
                                                             ReadRules rules, Crew& crew,
                                                             std::size_t windowBytes,
                                                             std::uint64_t* consumed = nullptr);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PARALLEL_READER_H_
