#ifndef CATORDER_PAIRCAT_KEY_PASSES_H_
#define CATORDER_PAIRCAT_KEY_PASSES_H_

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "paircat/pass_pipeline.h"

namespace catorder {

// The exchange passes on keys that ascend in written order (core/order/written_order.h): for
// every index pair i < j of keys[0] to keys[count - 1] in turn, keys[i] takes the smaller of the
// two and keys[j] the larger. That is the exchange sort's swap when the comparison of the two
// values says so, for values whose keys are equal only when the values are; any other pair of
// values with keys in this order gives the same swaps as their comparison, except that
// equivalent values are put in key order (the text is the same).
template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count);

// The same passes, the same keys at the end, with groups of passes on up to threads threads
// (pass_pipeline.h); lists shorter than kMinPipelinedKeys stay on one thread.
template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count, int threads);

inline constexpr std::size_t kMinPipelinedKeys = 2048;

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

// The state of one group's passes between steps.
template <class Key>
struct Wavefront {
  Lanes<Key> held[kRegisters];
  Lanes<Key> handed[kRegisters];
};

// Steps from to end - 1 of the group whose first position is keys[0]: at step t the first pass
// compares position t (or, with kDraining, a key above every other for the positions past the
// end), and the last pass leaves position t - (kPasses - 1).
template <class Key, bool kDraining>
void steps(Wavefront<Key>& wave, Key* keys, std::size_t from, std::size_t end) {
  constexpr Key kHighest = std::numeric_limits<Key>::max();
  constexpr std::size_t kLast = kRegisters - 1;
  // Local copies, so that the lanes stay in registers.
  Wavefront<Key> w = wave;
  for (std::size_t t = from; t < end; ++t) {
    const Key next = kDraining ? kHighest : keys[t];
    // Unrolled, so that the lanes stay in registers.
    Lanes<Key> incoming[kRegisters];
    incoming[0] = shiftIn<Key>(next, w.handed[kLast], std::make_index_sequence<kLanes<Key> - 1>());
#pragma GCC unroll 16
    for (std::size_t r = 1; r < kRegisters; ++r) incoming[r] = w.handed[r - 1];
#pragma GCC unroll 16
    for (std::size_t r = 0; r < kRegisters; ++r) {
      // Branch-free compare and swap: where incoming < held, the two trade places.
      const Lanes<Key> flip = (w.held[r] ^ incoming[r]) & (incoming[r] < w.held[r]);
      w.held[r] ^= flip;
      w.handed[r] = incoming[r] ^ flip;
    }
    // The last pass has just finished the position kPasses - 1 steps behind; the group's own
    // positions stay in the lanes until the end.
    if (t >= 2 * kPasses<Key> - 1) {
      keys[t - (kPasses<Key> - 1)] = w.handed[kLast][kLanes<Key> - 1];
    }
  }
  wave = w;
}

// One wavefront of kPasses passes from keys[0] over count positions: the steps that it has
// taken, and its lanes.
template <class Key>
struct Wave {
  Key* keys;
  std::size_t count;
  std::size_t taken = 0;
  Wavefront<Key> lanes;

  Wave(Key* first, std::size_t positions) : keys(first), count(positions) {
    for (std::size_t r = 0; r < kRegisters; ++r) {
      for (std::size_t lane = 0; lane < kLanes<Key>; ++lane) {
        lanes.held[r][lane] = std::numeric_limits<Key>::max();
        lanes.handed[r][lane] = std::numeric_limits<Key>::max();
      }
    }
  }

  // Every position below this (from the wave's first) has been handed on for good.
  [[nodiscard]] std::size_t left() const {
    return taken > kPasses<Key> - 1 ? taken - (kPasses<Key> - 1) : 0;
  }

  // Takes the positions below end that it has not yet taken.
  void take(std::size_t end) {
    if (end > taken) steps<Key, false>(lanes, keys, taken, end);
    taken = std::max(taken, end);
  }

  // Takes every position left, then writes its own.
  void finish() {
    take(count);
    steps<Key, true>(lanes, keys, count, count + kPasses<Key> - 1);
    for (std::size_t pass = 0; pass < kPasses<Key> && pass < count; ++pass) {
      keys[pass] = lanes.held[pass % kRegisters][pass / kRegisters];
    }
  }
};

// A pipeline group's passes: this many wavefronts one after another, so that the groups are
// few and a group's wait for the one before, at the end of each, is rare beside its work.
template <class Key>
inline constexpr std::size_t kGroupWaves = 192 / kPasses<Key>;

template <class Key>
inline constexpr std::size_t kGroupPasses = kGroupWaves<Key>* kPasses<Key>;

// The group of up to kGroupPasses passes from keys[0] over count positions, a block at a time as
// pace allows (pass_pipeline.h): in each block, each wavefront takes what the one before it has
// left. The group has left what its last wavefront has; the positions of the group's own passes,
// which no later group reads, are written when each wavefront finishes.
template <class Key, class Pace>
void passGroup(Key* keys, std::size_t count, Pace& pace) {
  constexpr std::size_t kWaveStep = kPasses<Key>;
  const std::size_t waves = count < 2 ? 0 : std::min(kGroupWaves<Key>, (count - 2) / kWaveStep + 1);
  std::optional<Wave<Key>> wave[kGroupWaves<Key>];
  for (std::size_t q = 0; q < waves; ++q)
    wave[q].emplace(keys + q * kWaveStep, count - q * kWaveStep);
  for (std::size_t t = 0; t < count;) {
    const std::size_t end = pace.blockEnd(t);
    // Key passes never fail, so the group before never stops short.
    if (!pace.await(end)) return;
    t = end;
    if (end == count) break;
    wave[0]->take(end);
    for (std::size_t q = 1; q < waves; ++q) {
      const std::size_t before = wave[q - 1]->left();
      if (before > kWaveStep) wave[q]->take(before - kWaveStep);
    }
    const std::size_t left = wave[waves - 1]->left();
    if (left > 0) pace.leave((waves - 1) * kWaveStep + left);
  }
  for (std::size_t q = 0; q < waves; ++q) wave[q]->finish();
  pace.leave(count);
}

}  // namespace key_passes_detail

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count) {
  constexpr std::size_t kPasses = key_passes_detail::kGroupPasses<Key>;
  for (std::size_t first = 0; first + 1 < count; first += kPasses) {
    OneThreadPace pace{count - first};
    key_passes_detail::passGroup(keys + first, count - first, pace);
  }
}

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count, int threads) {
  constexpr std::size_t kPasses = key_passes_detail::kGroupPasses<Key>;
  if (threads <= 1 || count < kMinPipelinedKeys) {
    exchangeKeyPasses(keys, count);
    return;
  }
  runPassPipeline(count, kPasses, threads, [&](std::size_t group, PassPace& pace, int /*thread*/) {
    const std::size_t first = group * kPasses;
    key_passes_detail::passGroup(keys + first, count - first, pace);
  });
}

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_KEY_PASSES_H_
