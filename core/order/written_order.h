// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_WRITTEN_ORDER_H_
#define CATORDER_CORE_ORDER_WRITTEN_ORDER_H_

// Which of two values is written first: the one place that says it, for every sort. The forms
// of the order beside this file rank the values one fixed way: Less(a, b), LessWide(a, b) and
// LongLess(a, b) are true when b is written first, and orderKey, shortKey and longOrderKey are
// larger for the value written first. No sort reads that rank itself, to complement a key or to
// swap a comparison's operands: each asks writtenBefore, or sorts by a key below that ascends in
// written order, and the direction is decided here alone.

#include <concepts>
#include <cstdint>

#include "core/order/long_list.h"
#include "core/order/order_key.h"

namespace catorder {

// Which way the values are written. Largest first: the non-negative values in the order that
// makes the largest number, then the negative ones, the one nearest zero first. Smallest first
// (--reverse): the negative values first, the one farthest from zero first, then the
// non-negative ones in the order that makes the smallest number.
enum class Direction { kLargestFirst, kSmallestFirst };

// The run's direction, largest first until set: everything below follows it. Set it before any
// sort starts; the sorts' threads only read it.
void setDirection(Direction direction);
[[nodiscard]] Direction direction();

// A comparison with the contract of Less: less(a, b) true when b is written first (Less<Key>,
// LessWide, LongLess, or a baseline's own).
template <class Compare, class Value>
concept LessForm = requires(const Compare& less, const Value& value) {
  { less(value, value) } -> std::convertible_to<bool>;
};

// True when a is written before b, by the comparison less: one call of less with a and b, so a
// sort that asks this makes the comparisons of one that asks less itself (which pairs, in which
// order, which operand first), and throws what less throws.
template <class Value, LessForm<Value> Compare>
[[nodiscard]] bool writtenBefore(const Compare& less, const Value& a, const Value& b);

// The written-order key: one 64-bit integer per value that ascends in written order
// (writtenBefore by LessWide implies the smaller key), equal above the low kOrderKeyDigitBits
// bits exactly for equivalent values; valueOfWrittenOrderKey gives the value back.
[[nodiscard]] std::uint64_t writtenOrderKey(std::int32_t value);
// REQUIRES: key == writtenOrderKey(v) for some v; returns v.
[[nodiscard]] std::int32_t valueOfWrittenOrderKey(std::uint64_t key);

// The written-order key as a signed integer with the same order, for comparisons of signed
// lanes; valueOfSignedWrittenOrderKey gives the value back.
[[nodiscard]] std::int64_t signedWrittenOrderKey(std::int32_t value);
[[nodiscard]] std::int32_t valueOfSignedWrittenOrderKey(std::int64_t key);

// The short key in written order: a 32-bit integer that ascends in written order for
// |value| < kShortLimit (writtenBefore by Less<Key32> implies the smaller key), equal above the
// low kShortKeyDigitBits bits exactly for equivalent values; valueOfWrittenShortKey gives the
// value back.
// REQUIRES: -kShortLimit < value < kShortLimit.
[[nodiscard]] std::int32_t writtenShortKey(std::int32_t value);
[[nodiscard]] std::int32_t valueOfWrittenShortKey(std::int32_t key);

// A value of any length's key in written order: of two values with different keys, the one
// with the smaller key is written first (by LongLess); equal keys need writtenBefore.
[[nodiscard]] std::uint64_t writtenLongKey(const LongValue& value);

// ---------------------------------------------------------------------------------------------
// Implementation: inline, because the sorts ask in their innermost loops.

namespace written_order_detail {

// Smallest first is the forms' rank from the bottom: the value that they rank lowest goes
// first. A bool, not the enum, so that the sorts' loops can keep it in a register.
inline bool smallestFirst = false;

// XOR with this turns a form's key into one that ascends in written order: all ones reverses
// the order of unsigned and of signed integers alike, largest first; none keeps it.
inline std::uint64_t keyFlip() { return smallestFirst ? 0 : ~std::uint64_t{0}; }
inline std::int32_t shortKeyFlip() { return static_cast<std::int32_t>(keyFlip()); }

// The signed integer with the order of an unsigned one.
inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

}  // namespace written_order_detail

// Forced inline: the partition sort's scans stay tight only when the comparison is part of them.
template <class Value, LessForm<Value> Compare>
[[gnu::always_inline]] inline bool writtenBefore(const Compare& less, const Value& a,
                                                 const Value& b) {
  return written_order_detail::smallestFirst ? less(a, b) : less(b, a);
}

inline void setDirection(Direction direction) {
  written_order_detail::smallestFirst = direction == Direction::kSmallestFirst;
}

inline Direction direction() {
  return written_order_detail::smallestFirst ? Direction::kSmallestFirst : Direction::kLargestFirst;
}

inline std::uint64_t writtenOrderKey(std::int32_t value) {
  return orderKey(value) ^ written_order_detail::keyFlip();
}

inline std::int32_t valueOfWrittenOrderKey(std::uint64_t key) {
  return valueOfOrderKey(key ^ written_order_detail::keyFlip());
}

inline std::int64_t signedWrittenOrderKey(std::int32_t value) {
  return static_cast<std::int64_t>(writtenOrderKey(value) ^ written_order_detail::kSignBit);
}

inline std::int32_t valueOfSignedWrittenOrderKey(std::int64_t key) {
  return valueOfWrittenOrderKey(static_cast<std::uint64_t>(key) ^ written_order_detail::kSignBit);
}

inline std::int32_t writtenShortKey(std::int32_t value) {
  return shortKey(value) ^ written_order_detail::shortKeyFlip();
}

inline std::int32_t valueOfWrittenShortKey(std::int32_t key) {
  return valueOfShortKey(key ^ written_order_detail::shortKeyFlip());
}

inline std::uint64_t writtenLongKey(const LongValue& value) {
  return value.key ^ written_order_detail::keyFlip();
}

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_WRITTEN_ORDER_H_
