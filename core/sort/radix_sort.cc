// core/sort: the sorts that cannot fail, for lists where every correct order writes the same text.
#include "core/sort/radix_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/processor.h"
#include "core/order/concat_key.h"
#include "core/order/order_key.h"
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

// The values that inWrittenOrder looks at a time, in a list of one class.
constexpr std::size_t kOrderBlock = 32;

// The values of one class with a value: those of its sign and, when it is not negative, of its
// digit count, as unsigned integers from first on, below first + width.
struct ValueClass {
  std::uint32_t first;
  std::uint32_t width;
  [[nodiscard]] bool holds(std::int32_t value) const {
    return static_cast<std::uint32_t>(value) - first < width;
  }
};

ValueClass classOf(std::int32_t value) {
  if (value < 0) return {0x80000000U, 0x80000000U};
  const std::uint32_t digits = concat_key_detail::digitCount(static_cast<std::uint32_t>(value));
  const std::uint64_t first = digits == 1 ? 0 : order_key_detail::kPow10[digits - 1];
  const std::uint64_t end =
      std::min<std::uint64_t>(order_key_detail::kPow10[digits], std::uint64_t{1} << 31);
  return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first)};
}

// Whether every value of the block from `at` (and the one before it) is in the class and in the
// direction's order: no branch a value, so that the compiler checks many at once.
template <bool kSmallestFirst>
[[gnu::always_inline]] inline bool blockInClassOrder(const std::int32_t* at, ValueClass run) {
  std::uint32_t outside = 0;
  std::uint32_t against = 0;
  for (std::size_t i = 0; i < kOrderBlock; ++i) {
    const std::int32_t a = at[i - 1];
    const std::int32_t b = at[i];
    outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(b) - run.first >= run.width);
    against |= static_cast<std::uint32_t>(kSmallestFirst ? a > b : a < b);
  }
  return (outside | against) == 0;
}

// inWrittenOrder's body, inlined into each build of it below.
[[gnu::always_inline]] inline bool valuesInWrittenOrder(std::span<const std::int32_t> values) {
  if (values.empty()) return true;
  const bool smallestFirst = direction() == Direction::kSmallestFirst;
  const WrittenOrderForm form;
  ValueClass run = classOf(values[0]);
  std::size_t checked = 0;  // below this, a block that was not all of one class in order
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (i >= checked && values.size() - i >= kOrderBlock) {
      // A block all of the run's class and in order goes at once; one that is not, one value at
      // a time.
      const bool fine = smallestFirst ? blockInClassOrder<true>(&values[i], run)
                                      : blockInClassOrder<false>(&values[i], run);
      if (fine) {
        i += kOrderBlock - 1;
        continue;
      }
      checked = i + kOrderBlock;
    }
    const std::int32_t a = values[i - 1];
    const std::int32_t b = values[i];
    if (run.holds(b)) {
      if (smallestFirst ? a > b : a < b) return false;
      continue;
    }
    if (radix_sort_detail::rank<WrittenOrderForm::kTieBits>(form.key(b)) <
        radix_sort_detail::rank<WrittenOrderForm::kTieBits>(form.key(a))) {
      return false;
    }
    run = classOf(b);
  }
  return true;
}

#ifdef CATORDER_X86_VECTORS
#define CATORDER_ORDER_CHECK_AVX2 1
// The same in AVX2's registers, twice the values at a time of the build for any x86-64: a list
// in order, looked at once while its runs are in cache, costs the check at every value.
[[gnu::target("avx2")]] bool valuesInWrittenOrderAvx2(std::span<const std::int32_t> values) {
  return valuesInWrittenOrder(values);
}

#endif

}  // namespace

// Whether the values are in written order already, as a list that was sorted before is, told
// mostly without their keys: two values of one class are in written order when their values
// are in the direction's order (texts of equal length compare as the values do, and negative
// values go by value). Only a pair of two classes makes their keys, so that a list in order
// costs about two comparisons a value rather than two keys.
bool inWrittenOrder(std::span<const std::int32_t> values) {
#ifdef CATORDER_ORDER_CHECK_AVX2
  if (avx2Supported()) return valuesInWrittenOrderAvx2(values);
#endif
  return valuesInWrittenOrder(values);
}

void radixSort(std::span<std::int32_t> values, int threads) {
  if (inWrittenOrder(values)) return;
  radixSortByKey(values, WrittenOrderForm{}, threads);
}

}  // namespace catorder
