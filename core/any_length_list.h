// core: the programs' frame: the number list and the list of any length, read and written.
#ifndef CATORDER_CORE_ANY_LENGTH_LIST_H_
#define CATORDER_CORE_ANY_LENGTH_LIST_H_

#include "core/options.h"
#include "core/order/long_list.h"

namespace catorder {

// The list of --any-length: what readList and writeList (core/number_list.h) are to the 32-bit
// list, for values of any number of digits.

// Reads the list from the input that options names, by the reading rules it sets (readRules).
// Throws LongInputError (core/io/long_reader.h) on bad input, Failure on an open or read error
// or when memory cannot hold the list.
[[nodiscard]] LongList readLongList(const Options& options);

// Writes the list's values to standard output in their order, by the writing rules that
// options set (writeRules).
// Throws Failure on a write error.
void writeLongList(const LongList& list, const Options& options);

}  // namespace catorder

#endif  // CATORDER_CORE_ANY_LENGTH_LIST_H_
