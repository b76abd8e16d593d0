#ifndef CATORDER_PIVOTCAT_KEY_LANES_H_
#define CATORDER_PIVOTCAT_KEY_LANES_H_

#include <cstddef>
#include <cstdint>

namespace catorder {

// Written-order keys (core/order/written_order.h) for a run of values at once, and the values
// back from a run of keys: where the processor has AVX-512 (wideLanesSupported,
// core/base/processor.h), many in the lanes of a register; elsewhere one at a time. A key alone
// is some thirty instructions and its value some twenty: on one thread, dropping ten million
// nine-digit values into buckets spent about a third of its time making their keys, and giving
// the values back from the sorted keys took a twentieth of the whole run. In lanes each takes
// about a quarter of that.

// keys[i] = writtenOrderKey(values[i]) for every i < size, in the run's direction.
void writtenOrderKeys(const std::int32_t* values, std::size_t size, std::uint64_t* keys);

// values[i] = valueOfWrittenOrderKey(keys[i]) for every i < size.
// REQUIRES: each key is writtenOrderKey(v) for some v, in the run's direction.
void valuesOfWrittenOrderKeys(const std::uint64_t* keys, std::size_t size, std::int32_t* values);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_KEY_LANES_H_
