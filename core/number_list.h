#ifndef CATORDER_CORE_NUMBER_LIST_H_
#define CATORDER_CORE_NUMBER_LIST_H_

#include <cstdint>
#include <vector>

namespace catorder {

// The program's number list: n values, d[0] to d[n - 1]. Sorted in place between readList and
// writeList.
extern std::int32_t n;
extern std::vector<std::int32_t> d;

// Fills n and d from standard input (see readValues). Throws Failure on bad input or a read
// error; n and d are then unchanged.
void readList();

// Writes d[0] to d[n - 1] to standard output, back to back. Throws Failure on a write error.
void writeList();

}  // namespace catorder

#endif  // CATORDER_CORE_NUMBER_LIST_H_
