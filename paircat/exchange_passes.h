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
// The values that the passes hold stay here between calls, so that the group can stop where
// the pace says kWait and go on, on any thread, where it stopped.
class PassGroup {
 public:
  void start(std::int32_t* values, std::size_t first, std::size_t count) {
    values_ = values;
    first_ = first;
    count_ = count;
    passes_ = std::min(kGroupPasses, count - 1);
    running_ = passes_;
    started_ = 0;
    begin_ = 0;
  }

  // True when the group is done; false when pace said kWait.
  template <class Less, class Pace>
  bool run(Less& less, Pace& pace, Failure& failure) {
    while (begin_ < count_ && running_ > 0) {
      const std::size_t end = pace.blockEnd(begin_);
      const PassTurn turn = pace.await(end);
      if (turn == PassTurn::kWait) return false;
      if (turn == PassTurn::kStop) break;
      passBlock(end, less, pace, failure);
      if (running_ == passes_) pace.leave(end);
      begin_ = end;
    }
    for (std::size_t pass = 0; pass < started_; ++pass) values_[pass] = current_[pass];
    return true;
  }

 private:
  // The running passes over positions begin_ to end - 1.
  template <class Less, class Pace>
  void passBlock(std::size_t end, Less& less, Pace& pace, Failure& failure) {
    for (std::size_t pass = 0; pass < running_; ++pass) {
      if (pass >= end) break;
      std::size_t j = std::max(begin_, pass + 1);
      if (pass >= begin_) current_[pass] = values_[pass];
      started_ = std::max(started_, pass + 1);
      std::int32_t held = current_[pass];
      try {
        for (; j < end; ++j) {
          const std::int32_t other = values_[j];
          if (writtenBefore(less, other, held)) {
            values_[j] = held;
            held = other;
          }
        }
      } catch (...) {
        if (running_ == passes_) pace.stop();
        running_ = pass;
        if (failure.after(first_ + pass, first_ + j)) {
          failure = {first_ + pass, first_ + j, std::current_exception()};
        }
      }
      current_[pass] = held;
    }
  }

  std::int32_t* values_ = nullptr;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::size_t passes_ = 0;
  std::size_t running_ = 0;  // passes below it go on
  std::size_t started_ = 0;  // passes below it have taken their first value
  std::size_t begin_ = 0;    // the first position not yet passed over
  std::int32_t current_[kGroupPasses] = {};
};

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
  std::vector<exchange_passes_detail::PassGroup> groups(passPipelineSlots(threads));
  runPassPipeline(size, exchange_passes_detail::kGroupPasses, threads,
                  [&](const PassGroupCall& call, PassPace& pace) {
                    exchange_passes_detail::PassGroup& group = groups[call.slot];
                    if (!call.resumed) {
                      const std::size_t first = call.group * exchange_passes_detail::kGroupPasses;
                      group.start(values + first, first, size - first);
                    }
                    return group.run(less, pace, failures[static_cast<std::size_t>(call.thread)]);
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
