// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/radix_sort.h"

#include "core/order/written_order.h"

namespace catorder {
namespace {

// The written-order key. What the sort orders by is the key without its digit count, equal exactly
// for equivalent values, which write the same text in either order and so need no order among
// themselves: a bucket's sorting ends as soon as it holds one value or its equivalents, however
// many.
struct WrittenOrderForm {
  static constexpr int kTieBits = kOrderKeyDigitBits;
  [[nodiscard]] std::uint64_t key(std::int32_t value) const { return writtenOrderKey(value); }
  [[nodiscard]] std::int32_t value(std::uint64_t key) const { return valueOfWrittenOrderKey(key); }
};

}  // namespace

void radixSort(std::span<std::int32_t> values, int threads) {
  radixSortByKey(values, WrittenOrderForm{}, threads);
}

}  // namespace catorder
