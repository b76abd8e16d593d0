#ifndef CATORDER_PAIRCAT_EXCHANGE_PASSES_H_
#define CATORDER_PAIRCAT_EXCHANGE_PASSES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "core/order/written_order.h"
#include "paircat/pass_pipeline.h"

namespace catorder {

// The exchange sort behind exchangeSort, over any comparison with the contract of Less: for every
// index pair i < j of values[0] to values[count - 1] in turn, swaps the two when values[j] is
// written before values[i] (writtenBefore, core/order/written_order.h), which asks
// less(values[i], values[j]). If less throws, the values are left in some order and the
// exception goes on.
template <class Less>
void exchangePasses(std::int32_t* values, int count, Less less) {
  for (int i = 0; i < count - 1; ++i) {
    // values[i] stays in a register for its pass; a swap stores only values[j].
    std::int32_t current = values[i];
    try {
      for (int j = i + 1; j < count; ++j) {
        const std::int32_t other = values[j];
        if (writtenBefore(less, other, current)) {
          values[j] = current;
          current = other;
        }
      }
    } catch (...) {
      values[i] = current;
      throw;
    }
    values[i] = current;
  }
}

// The same passes with groups of passes on up to threads threads (pass_pipeline.h): the same
// comparisons on the same values, so the same values at the end. If less throws, the exception
// that goes on is the one thrown by the first failing comparison in the order above (smallest i,
// then smallest j), every comparison before it made as on one thread; the values are then left
// in some order. Lists shorter than kMinPipelinedValues stay on one thread.
template <class Less>
void exchangePasses(std::int32_t* values, int count, Less less, int threads);

inline constexpr int kMinPipelinedValues = 1024;

// ---------------------------------------------------------------------------------------------
// Implementation.

namespace exchange_passes_detail {

// A comparison that threw, by its place in the passes' order.
struct Failure {
  std::size_t i = 0;
  std::size_t j = 0;
  std::exception_ptr exception;

  // True when none is kept, or this one comes after the comparison of i and j.
  [[nodiscard]] bool after(std::size_t otherI, std::size_t otherJ) const {
    return !exception || otherI < i || (otherI == i && otherJ < j);
  }
};

inline constexpr std::size_t kGroupPasses = 32;

// The passes of one group from values[0] (first, its place in the list) over count positions, a
// block at a time: each of the group's passes over the block in turn. When a pass fails, it and
// the passes after it stop, and so does every later group, which would need positions that
// this one no longer finishes; the passes before it go on, since their comparisons come first
// in the passes' order and may fail first. Keeps the first failure in that order in failure.
template <class Less, class Pace>
void passGroup(std::int32_t* values, std::size_t first, std::size_t count, Less& less, Pace& pace,
               Failure& failure) {
  const std::size_t passes = std::min(kGroupPasses, count - 1);
  std::int32_t current[kGroupPasses];
  std::size_t running = passes;
  std::size_t started = 0;
  for (std::size_t begin = 0; begin < count && running > 0;) {
    const std::size_t end = pace.blockEnd(begin);
    if (!pace.await(end)) break;
    for (std::size_t pass = 0; pass < running; ++pass) {
      if (pass >= end) break;
      std::size_t j = std::max(begin, pass + 1);
      if (pass >= begin) current[pass] = values[pass];
      started = std::max(started, pass + 1);
      std::int32_t held = current[pass];
      try {
        for (; j < end; ++j) {
          const std::int32_t other = values[j];
          if (writtenBefore(less, other, held)) {
            values[j] = held;
            held = other;
          }
        }
      } catch (...) {
        if (running == passes) pace.stop();
        running = pass;
        if (failure.after(first + pass, first + j)) {
          failure = {first + pass, first + j, std::current_exception()};
        }
      }
      current[pass] = held;
    }
    if (running == passes) pace.leave(end);
    begin = end;
  }
  for (std::size_t pass = 0; pass < started; ++pass) values[pass] = current[pass];
}

}  // namespace exchange_passes_detail

template <class Less>
void exchangePasses(std::int32_t* values, int count, Less less, int threads) {
  using exchange_passes_detail::Failure;
  if (threads <= 1 || count < kMinPipelinedValues) {
    exchangePasses(values, count, less);
    return;
  }
  const auto size = static_cast<std::size_t>(count);
  std::vector<Failure> failures(static_cast<std::size_t>(threads));
  runPassPipeline(size, exchange_passes_detail::kGroupPasses, threads,
                  [&](std::size_t group, PassPace& pace, int thread) {
                    const std::size_t first = group * exchange_passes_detail::kGroupPasses;
                    exchange_passes_detail::passGroup(values + first, first, size - first, less,
                                                      pace,
                                                      failures[static_cast<std::size_t>(thread)]);
                  });
  const Failure* firstFailure = nullptr;
  for (const Failure& failure : failures) {
    if (failure.exception && (!firstFailure || firstFailure->after(failure.i, failure.j))) {
      firstFailure = &failure;
    }
  }
  if (firstFailure) std::rethrow_exception(firstFailure->exception);
}

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_EXCHANGE_PASSES_H_
