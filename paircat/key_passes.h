#ifndef CATORDER_PAIRCAT_KEY_PASSES_H_
#define CATORDER_PAIRCAT_KEY_PASSES_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace catorder {

// The exchange passes on keys that ascend in written order (core/order/written_order.h): for
// every index pair i < j of keys[0] to keys[count - 1] in turn, keys[i] takes the smaller of the
// two and keys[j] the larger. That is the exchange sort's swap when the comparison of the two
// values says so, for values whose keys are equal only when the values are; any other pair of
// values with keys in this order gives the same swaps as their comparison, except that
// equivalent values are put in key order (the text is the same).
template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count);

// ---------------------------------------------------------------------------------------------
// Implementation.
//
// The passes run as a wavefront of kPasses passes at a time. Pass p + 1 needs each position only
// after pass p has compared it, so the group's passes take the positions one step apart: at step
// t, the group's o-th pass compares position t - o with the value that it holds, and hands the
// larger on to pass o + 1 for the next step. Every pass still meets the positions in order, on
// the values as they stand, so the swaps are exactly those of one pass after another. The
// passes of one step are independent, so they go in vector lanes: register r, lane l holds pass
// l * kRegisters + r, whose input at the next step is register r - 1's output in the same lane;
// only register 0 takes its input from the lane below in the last register, and the next
// position's key in lane 0. A pass holds the largest key until the position that starts it
// arrives (which it then keeps), and hands on the largest key for positions that it must not
// compare; so nothing before the group's own positions is ever compared.

namespace key_passes_detail {

template <class Key>
using Lanes [[gnu::vector_size(16)]] = Key;

template <class Key>
inline constexpr std::size_t kLanes = 16 / sizeof(Key);

inline constexpr std::size_t kRegisters = 6;

template <class Key>
inline constexpr std::size_t kPasses = kLanes<Key>* kRegisters;

// Lane 0: the new key; lane l: lane l - 1 of below.
template <class Key, std::size_t... kLane>
Lanes<Key> shiftIn(Key key, Lanes<Key> below, std::index_sequence<kLane...> /*lanes*/) {
  Lanes<Key> incoming = {};
  incoming[0] = key;
  return __builtin_shufflevector(incoming, below, 0, static_cast<int>(kLanes<Key> + kLane)...);
}

template <class Key>
void passGroup(Key* keys, std::size_t count) {
  constexpr Key kHighest = std::numeric_limits<Key>::max();
  constexpr std::size_t kLast = kRegisters - 1;
  Lanes<Key> held[kRegisters];
  Lanes<Key> handed[kRegisters];
  for (std::size_t r = 0; r < kRegisters; ++r) {
    for (std::size_t lane = 0; lane < kLanes<Key>; ++lane) {
      held[r][lane] = kHighest;
      handed[r][lane] = kHighest;
    }
  }
  const std::size_t steps = count + kPasses<Key> - 1;
  for (std::size_t t = 0; t < steps; ++t) {
    const Key next = t < count ? keys[t] : kHighest;
    // Unrolled, so that the lanes stay in registers.
    Lanes<Key> incoming[kRegisters];
    incoming[0] = shiftIn<Key>(next, handed[kLast], std::make_index_sequence<kLanes<Key> - 1>());
#pragma GCC unroll 16
    for (std::size_t r = 1; r < kRegisters; ++r) incoming[r] = handed[r - 1];
#pragma GCC unroll 16
    for (std::size_t r = 0; r < kRegisters; ++r) {
      // Branch-free compare and swap: where incoming < held, the two trade places.
      const Lanes<Key> flip = (held[r] ^ incoming[r]) & (incoming[r] < held[r]);
      held[r] ^= flip;
      handed[r] = incoming[r] ^ flip;
    }
    // The last pass has just finished the position kPasses - 1 steps behind; the group's own
    // positions stay in the lanes until the end.
    if (t >= 2 * kPasses<Key> - 1) {
      keys[t - (kPasses<Key> - 1)] = handed[kLast][kLanes<Key> - 1];
    }
  }
  for (std::size_t pass = 0; pass < kPasses<Key> && pass < count; ++pass) {
    keys[pass] = held[pass % kRegisters][pass / kRegisters];
  }
}

}  // namespace key_passes_detail

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count) {
  for (std::size_t first = 0; first + 1 < count; first += key_passes_detail::kPasses<Key>) {
    key_passes_detail::passGroup(keys + first, count - first);
  }
}

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_KEY_PASSES_H_
