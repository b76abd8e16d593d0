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

// Whether the values are in written order already, as a list that was sorted before is, told
// mostly without their keys: two values of one sign and, when not negative, of one digit count
// are in written order when their values are in the direction's order (the texts of equal
// length compare as the values do, and negative values go by value). Only the other pairs make
// their keys, so that a list in order costs about a comparison a value rather than two keys.
bool inWrittenOrder(std::span<const std::int32_t> values) {
  const bool smallestFirst = direction() == Direction::kSmallestFirst;
  const WrittenOrderForm form;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const std::int32_t a = values[i - 1];
    const std::int32_t b = values[i];
    const bool negative = a < 0 && b < 0;
    const bool alike =
        negative || (a >= 0 && b >= 0 &&
                     concat_key_detail::digitCount(static_cast<std::uint32_t>(a)) ==
                         concat_key_detail::digitCount(static_cast<std::uint32_t>(b)));
    if (alike) {
      if (smallestFirst ? a > b : a < b) return false;
    } else if (radix_sort_detail::rank<WrittenOrderForm::kTieBits>(form.key(b)) <
               radix_sort_detail::rank<WrittenOrderForm::kTieBits>(form.key(a))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void radixSort(std::span<std::int32_t> values, int threads) {
  if (inWrittenOrder(values)) return;
  radixSortByKey(values, WrittenOrderForm{}, threads);
}

}  // namespace catorder
