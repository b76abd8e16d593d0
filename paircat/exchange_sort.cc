#include "paircat/exchange_sort.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/number_list.h"
#include "core/order/concat_key.h"
#include "core/order/order_key.h"
#include "core/order/written_order.h"
#include "paircat/exchange_passes.h"
#include "paircat/key_passes.h"

// The comparison forms. Where no comparison can fail, the passes compare precomputed keys that
// ascend in written order, with a branch-free compare and swap on plain integers in vector lanes
// (key_passes.h): the written short key (32 bits) when every |value| is below 10^4, whose pairs
// all fit 32-bit keys, and otherwise, unless --narrow, the signed written-order key (64 bits).
// The swaps are those of the specified passes, except between equivalent values (12 and 1212),
// which the keys put in some order; they write the same text either way. Every other list takes the
// plain passes with Less<Key32> itself, since which pairs meet decides whether it is accepted at
// all.

namespace catorder {
namespace {

void exchangeShortValues(std::int32_t* values, std::size_t count, int threads) {
  // The keys take the values' place and give them back.
  std::transform(values, values + count, values, writtenShortKey);
  exchangeKeyPasses(values, count, threads);
  std::transform(values, values + count, values, valueOfWrittenShortKey);
}

void exchangeAnyValues(std::int32_t* values, std::size_t count, int threads) {
  std::vector<std::int64_t> keys(count);
  std::transform(values, values + count, keys.begin(), signedWrittenOrderKey);
  exchangeKeyPasses(keys.data(), count, threads);
  std::transform(keys.begin(), keys.end(), values, valueOfSignedWrittenOrderKey);
}

}  // namespace

void exchangeSort(bool wide, int threads) {
  std::int32_t* const values = d.data();
  const auto count = static_cast<std::size_t>(n);
  const bool allShort = std::all_of(values, values + count, [](std::int32_t value) {
    return value > -kShortLimit && value < kShortLimit;
  });
  if (allShort) {
    exchangeShortValues(values, count, threads);
  } else if (wide) {
    exchangeAnyValues(values, count, threads);
  } else {
    exchangePasses(
        values, n, [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); }, threads);
  }
}

}  // namespace catorder
