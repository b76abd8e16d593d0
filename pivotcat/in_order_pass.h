#ifndef CATORDER_PIVOTCAT_IN_ORDER_PASS_H_
#define CATORDER_PIVOTCAT_IN_ORDER_PASS_H_

#include <cstdint>

#include "core/io/file_reader.h"
#include "core/options.h"

namespace catorder {

// The one-thread way for a list that is in written order already, as a list that was sorted
// before is (its sample says so), where radixSort would leave it as it is: the usual way reads
// it, then looks at all of it twice more, for its span and for its order, before it writes it.
// Here the file is parsed once, and each run of values is judged as it comes, in cache, and held
// in 16-bit steps where they fit (pivotcat/step_list.h). Takes at most 4 bytes a value (for
// `expected` values and an eighth more without a count), about 2 for a long sorted list, and some
// MiB.
// Writes the bytes that reading, arrangeList and writing would, and leaves standard input where
// they would. Returns false, having written nothing nor moved standard input, when the list is
// not plain, its count does not match, it is not in written order, or its span is the counting
// sort's: the caller then reads it as usual, from the file's start. Throws Failure on a write
// error.
[[nodiscard]] bool writeFileInOrder(RangedScan& scan, const ListRules& rules,
                                    std::uint64_t expected);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_IN_ORDER_PASS_H_
