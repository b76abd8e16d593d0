#ifndef CATORDER_PIVOTCAT_KEY_LANES_H_
#define CATORDER_PIVOTCAT_KEY_LANES_H_

#include <algorithm>
#include <array>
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

// Calls drop(key, i) with the written-order key of values[i] for every i < size in turn, the keys
// made a few hundred at a time by writtenOrderKeys; stops at the first call that returns false,
// and returns whether none did.
template <typename Drop>
bool dropWithWrittenOrderKeys(const std::int32_t* values, std::size_t size, Drop&& drop) {
  constexpr std::size_t kKeysAtOnce = 256;  // a few KiB on the stack, in cache
  std::array<std::uint64_t, kKeysAtOnce> keys;
  for (std::size_t from = 0; from < size; from += kKeysAtOnce) {
    const std::size_t count = std::min(kKeysAtOnce, size - from);
    writtenOrderKeys(values + from, count, keys.data());
    for (std::size_t i = 0; i < count; ++i) {
      if (!drop(keys[i], from + i)) return false;
    }
  }
  return true;
}

// values[i] = valueOfWrittenOrderKey(keys[i]) for every i < size.
// REQUIRES: each key is writtenOrderKey(v) for some v, in the run's direction.
void valuesOfWrittenOrderKeys(const std::uint64_t* keys, std::size_t size, std::int32_t* values);

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_KEY_LANES_H_
