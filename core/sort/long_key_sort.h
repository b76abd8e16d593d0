// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#ifndef CATORDER_CORE_SORT_LONG_KEY_SORT_H_
#define CATORDER_CORE_SORT_LONG_KEY_SORT_H_

#include <cstddef>

#include "core/order/long_list.h"
#include "core/threads/crew.h"

namespace catorder {

// Arranges the list in written order (core/order/written_order.h) by LongLess: afterwards
// writtenBefore(LongLess, values[j], values[i]) is false for every i < j. Sorts the values by their
// keys, the full rule only where keys are equal: n log n comparisons. Never fails, and allocates
// nothing.
void longKeySort(LongList& list);

// Shorter lists are sorted by one thread: below it the threads cost about what they save (as
// for reading, core/io/parallel_long_reader.h).
inline constexpr std::size_t kMinParallelSortValues = std::size_t{1} << 18;

// As above on the crew's threads, in place: the order may differ from one thread's only among
// equivalent values, so the text written is the same. Allocates a few bytes a bucket.
void longKeySort(LongList& list, Crew& crew);

// As above on up to `threads` threads, started only for kMinParallelSortValues values or more;
// other lists, and any list with one thread, are sorted by longKeySort(list) alone.
// REQUIRES: threads >= 1.
void longKeySort(LongList& list, int threads);

}  // namespace catorder

#endif  // CATORDER_CORE_SORT_LONG_KEY_SORT_H_
