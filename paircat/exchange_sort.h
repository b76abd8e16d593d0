#ifndef CATORDER_PAIRCAT_EXCHANGE_SORT_H_
#define CATORDER_PAIRCAT_EXCHANGE_SORT_H_

namespace catorder {

// Sorts d[0] to d[n - 1] in place in written order, by Less<Key32>, or with wide by LessWide: for
// every index pair i < j in turn it swaps d[i] and d[j] when d[j] is written before d[i]
// (writtenBefore, core/order/written_order.h), which asks Less(d[i], d[j]). Always
// n(n - 1) / 2 comparisons, each on the values as they stand at that moment, so only the pairs
// that actually meet must have keys that fit 32 bits; with wide, every pair fits.
// Throws KeyOutOfRange (only without wide) from the first comparison whose key does not fit; d
// then holds the same values in some order.
// The passes run in groups on up to threads threads (paircat/pass_pipeline.h), with the same
// comparisons and the same values at the end as on one thread, and the same KeyOutOfRange.
void exchangeSort(bool wide = false, int threads = 1);

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_EXCHANGE_SORT_H_
