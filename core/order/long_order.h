// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_LONG_ORDER_H_
#define CATORDER_CORE_ORDER_LONG_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/order/long_key.h"
#include "core/order/long_list.h"

namespace catorder {

// The order of values of any length: Less taken to any number of digits. Non-negative values
// come first: a before b when a's text repeated forever is larger than b's (the same as a + b
// being larger than b + a as texts); two texts of lengths p and q that agree on their first
// p + q - gcd(p, q) digits repeated are equivalent (12, 1212) and give the same text in either
// order. Negative values follow, by numeric value, the one nearest zero first.

// The keys of the order: longOrderKey and paddedLongOrderKey, in core/order/long_key.h.

// LongLess(a, b) true means b is written first, as with Less: a strict weak order on all values
// of any length.
// For values that fit 32 bits it agrees with Less<Key64> wherever that has a result. Compares
// the keys, and the digits only when the keys are equal.
class LongLess {
 public:
  // Values of at most this many digits are ordered by their keys alone: equal keys mean
  // equivalent values.
  static constexpr std::size_t kKeyDecides = 9;

  explicit LongLess(const LongList& list) : base_(list.digitBase()) {}

  [[nodiscard]] bool operator()(const LongValue& a, const LongValue& b) const {
    if (a.key != b.key) return a.key < b.key;
    return tieLess(a, b);
  }

  // True when a and b, whose keys are equal, are known by their keys and lengths to have the
  // same text: the key holds all of the digits of a value of its length. False when they may
  // differ.
  [[nodiscard]] static bool sameTextByKey(const LongValue& a, const LongValue& b);

 private:
  // Kept out of line: ties are rare, and the sorts' loops stay small without them.
  [[nodiscard]] bool tieLess(const LongValue& a, const LongValue& b) const;

  const char* base_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_LONG_ORDER_H_
