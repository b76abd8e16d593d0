// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PLAIN_GROUPS_H_
#define CATORDER_CORE_IO_PLAIN_GROUPS_H_

// The scan of plain items a chunk of 64 bytes at a time, its items four at a time in the lanes of
// one AVX-512 register: taken one by one (takeChunkItem, core/io/byte_classes.h), each item cost
// about forty instructions, most of them vector steps on one item's 16 bytes that do the same
// on four.

#include <cstddef>
#include <cstdint>

#include "core/io/byte_classes.h"

namespace catorder {

#ifdef CATORDER_WIDE_CHUNKS

// The plain items of whole chunks of 64 bytes from at into out, each chunk taken only when every
// item whose digits begin in it is plain (digits with at most a sign before them, whitespace
// before the sign and after the digits, at most ten of them and in range), as scanPlainItems
// would find it. Adds the items taken to count and returns where the scan goes on, at whitespace
// or the first chunk not taken, with every item before it in out.
// REQUIRES: wideLanesSupported() (core/base/processor.h), and at is whitespace.
const char* takePlainGroups(const char* at, const char* end, std::int32_t* out, std::size_t& count);

#endif

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PLAIN_GROUPS_H_
