#ifndef CATORDER_PAIRCAT_KEY_PASSES_H_
#define CATORDER_PAIRCAT_KEY_PASSES_H_

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

// The vector instructions that the passes' steps are built for; every kind gives the same keys.
// The passes above take the fastest kind that the processor has.
enum class KeyLanes {
  kSse2,    // 16-byte lanes, the compare and swap made of compare, and, xor (any x86-64)
  kSse42,   // 16-byte lanes, min and max (SSE4.1), 64-bit compare (SSE4.2)
  kAvx2,    // 32-byte lanes, min and max, 64-bit compare
  kAvx512,  // 64-byte lanes, min and max of both widths (AVX-512F)
};

[[nodiscard]] inline bool keyLanesSupported(KeyLanes lanes);

// The passes above on the given kind of lanes, so that each kind can be held to the others.
// REQUIRES: keyLanesSupported(lanes).
template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count, int threads, KeyLanes lanes);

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

template <KeyLanes kKind>
inline constexpr std::size_t kBytes = kKind == KeyLanes::kAvx512 ? 64
                                      : kKind == KeyLanes::kAvx2 ? 32
                                                                 : 16;

template <class Key, KeyLanes kKind>
using Lanes [[gnu::vector_size(kBytes<kKind>)]] = Key;

template <class Key, KeyLanes kKind>
inline constexpr std::size_t kLanes = kBytes<kKind> / sizeof(Key);

inline constexpr std::size_t kRegisters = 6;

template <class Key, KeyLanes kKind>
inline constexpr std::size_t kPasses = kLanes<Key, kKind>* kRegisters;

// Lane 0 of shifted: the new key; lane l: lane l - 1 of below. (Vectors by reference: a 32-byte
// one by value would be a different calling convention with AVX and without.)
template <class Key, KeyLanes kKind, std::size_t... kLane>
[[gnu::always_inline]] inline void shiftIn(Lanes<Key, kKind>& shifted, Key key,
                                           const Lanes<Key, kKind>& below,
                                           std::index_sequence<kLane...> /*lanes*/) {
  Lanes<Key, kKind> incoming = {};
  incoming[0] = key;
  shifted =
      __builtin_shufflevector(incoming, below, 0, static_cast<int>(kLanes<Key, kKind> + kLane)...);
}

// The state of one group's passes between steps. Aligned as the widest lanes: the steps, built
// for their kind's instructions, take that alignment for granted, where the code around them
// (built for any x86-64) gives the lanes' type less.
template <class Key, KeyLanes kKind>
struct alignas(64) Wavefront {
  Lanes<Key, kKind> held[kRegisters];
  Lanes<Key, kKind> handed[kRegisters];
};

// Steps from to end - 1 of the group whose first position is keys[0]: at step t the first pass
// compares position t (or, with kDraining, a key above every other for the positions past the
// end), and the last pass leaves position t - (kPasses - 1). Inlined into a function built for
// kKind's instructions (Steps below).
template <class Key, KeyLanes kKind, bool kDraining>
[[gnu::always_inline]] inline void stepsOn(Wavefront<Key, kKind>& wave, Key* keys, std::size_t from,
                                           std::size_t end) {
  constexpr Key kHighest = std::numeric_limits<Key>::max();
  constexpr std::size_t kLast = kRegisters - 1;
  constexpr std::size_t kWavePasses = kPasses<Key, kKind>;
  // Local copies, so that the lanes stay in registers.
  Wavefront<Key, kKind> w = wave;
  for (std::size_t t = from; t < end; ++t) {
    const Key next = kDraining ? kHighest : keys[t];
    // Unrolled, so that the lanes stay in registers.
    Lanes<Key, kKind> incoming[kRegisters];
    shiftIn<Key, kKind>(incoming[0], next, w.handed[kLast],
                        std::make_index_sequence<kLanes<Key, kKind> - 1>());
#pragma GCC unroll 16
    for (std::size_t r = 1; r < kRegisters; ++r) incoming[r] = w.handed[r - 1];
#pragma GCC unroll 16
    for (std::size_t r = 0; r < kRegisters; ++r) {
      if constexpr (kKind == KeyLanes::kSse2) {
        // Branch-free compare and swap: where incoming < held, the two trade places. SSE2 has
        // neither min nor max of these widths.
        const Lanes<Key, kKind> flip = (w.held[r] ^ incoming[r]) & (incoming[r] < w.held[r]);
        w.held[r] ^= flip;
        w.handed[r] = incoming[r] ^ flip;
      } else {
        // Spelled so that the compilers see min and max: pminsd and pmaxsd for 32-bit keys, a
        // 64-bit compare and two blends for 64-bit ones.
        const Lanes<Key, kKind> held = w.held[r];
        const Lanes<Key, kKind> in = incoming[r];
        w.held[r] = held < in ? held : in;
        w.handed[r] = held > in ? held : in;
      }
    }
    // The last pass has just finished the position kPasses - 1 steps behind; the group's own
    // positions stay in the lanes until the end.
    if (t >= 2 * kWavePasses - 1) {
      keys[t - (kWavePasses - 1)] = w.handed[kLast][kLanes<Key, kKind> - 1];
    }
  }
  wave = w;
}

// The steps, built for each kind's instructions; the processor must have them.
template <KeyLanes kKind>
struct Steps;

template <>
struct Steps<KeyLanes::kSse2> {
  template <class Key, bool kDraining>
  static void run(Wavefront<Key, KeyLanes::kSse2>& wave, Key* keys, std::size_t from,
                  std::size_t end) {
    stepsOn<Key, KeyLanes::kSse2, kDraining>(wave, keys, from, end);
  }
};

#if defined(__x86_64__) || defined(__i386__)
#define CATORDER_KEY_LANES_TARGET(isa) [[gnu::target(isa)]]
#else
#define CATORDER_KEY_LANES_TARGET(isa)
#endif

template <>
struct Steps<KeyLanes::kSse42> {
  template <class Key, bool kDraining>
  CATORDER_KEY_LANES_TARGET("sse4.2")
  static void run(Wavefront<Key, KeyLanes::kSse42>& wave, Key* keys, std::size_t from,
                  std::size_t end) {
    stepsOn<Key, KeyLanes::kSse42, kDraining>(wave, keys, from, end);
  }
};

template <>
struct Steps<KeyLanes::kAvx2> {
  template <class Key, bool kDraining>
  CATORDER_KEY_LANES_TARGET("avx2")
  static void run(Wavefront<Key, KeyLanes::kAvx2>& wave, Key* keys, std::size_t from,
                  std::size_t end) {
    stepsOn<Key, KeyLanes::kAvx2, kDraining>(wave, keys, from, end);
  }
};

template <>
struct Steps<KeyLanes::kAvx512> {
  template <class Key, bool kDraining>
  CATORDER_KEY_LANES_TARGET("avx512f")
  static void run(Wavefront<Key, KeyLanes::kAvx512>& wave, Key* keys, std::size_t from,
                  std::size_t end) {
    stepsOn<Key, KeyLanes::kAvx512, kDraining>(wave, keys, from, end);
  }
};

#undef CATORDER_KEY_LANES_TARGET

// One wavefront of kPasses passes from keys[0] over count positions: the steps that it has
// taken, and its lanes.
template <class Key, KeyLanes kKind>
struct Wave {
  static constexpr std::size_t kWavePasses = kPasses<Key, kKind>;
  Key* keys;
  std::size_t count;
  std::size_t taken = 0;
  Wavefront<Key, kKind> lanes;

  Wave(Key* first, std::size_t positions) : keys(first), count(positions) {
    for (std::size_t r = 0; r < kRegisters; ++r) {
      for (std::size_t lane = 0; lane < kLanes<Key, kKind>; ++lane) {
        lanes.held[r][lane] = std::numeric_limits<Key>::max();
        lanes.handed[r][lane] = std::numeric_limits<Key>::max();
      }
    }
  }

  // Every position below this (from the wave's first) has been handed on for good.
  [[nodiscard]] std::size_t left() const {
    return taken > kWavePasses - 1 ? taken - (kWavePasses - 1) : 0;
  }

  // Takes the positions below end that it has not yet taken.
  void take(std::size_t end) {
    if (end > taken) Steps<kKind>::template run<Key, false>(lanes, keys, taken, end);
    taken = std::max(taken, end);
  }

  // Takes every position left, then writes its own.
  void finish() {
    take(count);
    Steps<kKind>::template run<Key, true>(lanes, keys, count, count + kWavePasses - 1);
    for (std::size_t pass = 0; pass < kWavePasses && pass < count; ++pass) {
      keys[pass] = lanes.held[pass % kRegisters][pass / kRegisters];
    }
  }
};

// A pipeline group's passes: this many wavefronts one after another, so that the groups are
// few and a group's wait for the one before, at the end of each, is rare beside its work. Every
// block goes from the core of one group to the next group's once, whatever the group's passes,
// so the more passes a group, the fewer transfers a pass; 32-bit keys take twice the passes of
// 64-bit ones, whose steps cost about twice as much, so that a group's block takes about as long
// with either (on 10^5 values below 10^4 on 15 threads, 384 passes took some 5% less time and
// CPU than 192; 768 no less than 384).
template <class Key, KeyLanes kKind>
inline constexpr std::size_t kGroupWaves = (sizeof(Key) == 4 ? 384 : 192) / kPasses<Key, kKind>;

template <class Key, KeyLanes kKind>
inline constexpr std::size_t kGroupPasses = kGroupWaves<Key, kKind>* kPasses<Key, kKind>;

// The group of up to kGroupPasses passes from keys[0] over count positions, a block at a time as
// pace allows (pass_pipeline.h): in each block, each wavefront takes what the one before it has
// left. The group has left what its last wavefront has; the positions of the group's own passes,
// which no later group reads, are written when each wavefront finishes. The wavefronts keep
// their lanes here between calls, so that the group can stop where the pace says kWait and go
// on, on any thread, where it stopped.
template <class Key, KeyLanes kKind>
class PassGroup {
 public:
  void start(Key* keys, std::size_t count) {
    count_ = count;
    next_ = 0;
    waves_ = count < 2 ? 0 : std::min(kMostWaves, (count - 2) / kWaveStep + 1);
    for (std::size_t q = 0; q < waves_; ++q)
      wave_[q].emplace(keys + q * kWaveStep, count - q * kWaveStep);
  }

  // True when the group is done; false when pace said kWait.
  template <class Pace>
  bool run(Pace& pace) {
    while (next_ < count_) {
      const std::size_t end = pace.blockEnd(next_);
      const PassTurn turn = pace.await(end);
      if (turn == PassTurn::kWait) return false;
      // Key passes never fail, so the group before never stops short.
      if (turn == PassTurn::kStop) return true;
      next_ = end;
      if (end == count_) break;
      wave_[0]->take(end);
      for (std::size_t q = 1; q < waves_; ++q) {
        const std::size_t before = wave_[q - 1]->left();
        if (before > kWaveStep) wave_[q]->take(before - kWaveStep);
      }
      const std::size_t left = wave_[waves_ - 1]->left();
      if (left > 0) pace.leave((waves_ - 1) * kWaveStep + left);
    }
    for (std::size_t q = 0; q < waves_; ++q) wave_[q]->finish();
    pace.leave(count_);
    return true;
  }

 private:
  static constexpr std::size_t kWaveStep = kPasses<Key, kKind>;
  static constexpr std::size_t kMostWaves = kGroupWaves<Key, kKind>;
  std::size_t count_ = 0;
  std::size_t next_ = 0;  // the first position not yet asked for
  std::size_t waves_ = 0;
  std::optional<Wave<Key, kKind>> wave_[kMostWaves];
};

template <KeyLanes kKind, class Key>
void exchangeKeyPassesOn(Key* keys, std::size_t count, int threads) {
  constexpr std::size_t kPassesPerGroup = kGroupPasses<Key, kKind>;
  if (threads <= 1 || count < kMinPipelinedKeys) {
    PassGroup<Key, kKind> group;
    for (std::size_t first = 0; first + 1 < count; first += kPassesPerGroup) {
      OneThreadPace pace{count - first};
      group.start(keys + first, count - first);
      group.run(pace);
    }
    return;
  }
  std::vector<PassGroup<Key, kKind>> groups(passPipelineSlots(threads));
  runPassPipeline(count, kPassesPerGroup, threads, [&](const PassGroupCall& call, PassPace& pace) {
    PassGroup<Key, kKind>& group = groups[call.slot];
    if (!call.resumed) {
      const std::size_t first = call.group * kPassesPerGroup;
      group.start(keys + first, count - first);
    }
    return group.run(pace);
  });
}

// The fastest kind that the processor has, asked once per run. 32-bit keys: AVX2; 64-byte lanes
// are no faster. 64-bit keys: AVX-512, whose min and max take one instruction; AVX2 has none,
// and its compare and blends are no faster than SSE4.2's on half the lanes.
template <class Key>
KeyLanes fastestKeyLanes() {
  static const KeyLanes fastest = [] {
    if (sizeof(Key) == 4 && keyLanesSupported(KeyLanes::kAvx2)) return KeyLanes::kAvx2;
    if (sizeof(Key) == 8 && keyLanesSupported(KeyLanes::kAvx512)) return KeyLanes::kAvx512;
    return keyLanesSupported(KeyLanes::kSse42) ? KeyLanes::kSse42 : KeyLanes::kSse2;
  }();
  return fastest;
}

}  // namespace key_passes_detail

inline bool keyLanesSupported(KeyLanes lanes) {
#if defined(__x86_64__) || defined(__i386__)
  switch (lanes) {
    case KeyLanes::kSse2:
      return true;
    case KeyLanes::kSse42:
      return __builtin_cpu_supports("sse4.2") != 0;
    case KeyLanes::kAvx2:
      return __builtin_cpu_supports("avx2") != 0;
    case KeyLanes::kAvx512:
      return __builtin_cpu_supports("avx512f") != 0;
  }
  return false;
#else
  // Elsewhere every kind is the compiler's own vector code for the machine.
  return lanes == KeyLanes::kSse2;
#endif
}

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count, int threads, KeyLanes lanes) {
  using key_passes_detail::exchangeKeyPassesOn;
  switch (lanes) {
    case KeyLanes::kSse2:
      exchangeKeyPassesOn<KeyLanes::kSse2>(keys, count, threads);
      return;
    case KeyLanes::kSse42:
      exchangeKeyPassesOn<KeyLanes::kSse42>(keys, count, threads);
      return;
    case KeyLanes::kAvx2:
      exchangeKeyPassesOn<KeyLanes::kAvx2>(keys, count, threads);
      return;
    case KeyLanes::kAvx512:
      exchangeKeyPassesOn<KeyLanes::kAvx512>(keys, count, threads);
      return;
  }
}

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count) {
  exchangeKeyPasses(keys, count, 1, key_passes_detail::fastestKeyLanes<Key>());
}

template <std::signed_integral Key>
void exchangeKeyPasses(Key* keys, std::size_t count, int threads) {
  exchangeKeyPasses(keys, count, threads, key_passes_detail::fastestKeyLanes<Key>());
}

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_KEY_PASSES_H_
