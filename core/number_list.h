// core: the programs' frame: the number list and the list of any length, read and written.
#ifndef CATORDER_CORE_NUMBER_LIST_H_
#define CATORDER_CORE_NUMBER_LIST_H_

#include <cstdint>
#include <vector>

#include "core/options.h"

namespace catorder {

// The program's number list: n values, d[0] to d[n - 1]. Sorted in place between readList and
// writeList.
extern std::int32_t n;
extern std::vector<std::int32_t> d;

// Fills n and d from the input that options names (its files, or standard input) by the
// reading rules it sets (readRules in core/options.h; see readValues and InputFiles). Throws
// Failure on bad input or an open or read error; n and d are then unchanged.
void readList(const Options& options);

// Writes d[0] to d[n - 1] to standard output by the writing rules that options set (writeRules
// in core/options.h). Throws Failure on a write error.
void writeList(const Options& options);

}  // namespace catorder

#endif  // CATORDER_CORE_NUMBER_LIST_H_
