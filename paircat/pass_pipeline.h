#ifndef CATORDER_PAIRCAT_PASS_PIPELINE_H_
#define CATORDER_PAIRCAT_PASS_PIPELINE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace catorder {

class PassScheduler;

// The exchange passes in groups on several threads at once. Group g is the passes from position
// g * passesPerGroup on, and it may read a position only once group g - 1 has left it for good, so
// every pass meets every position after the passes before it, on the values as they stand: the
// method's comparisons, in its order for each position, whatever the timing. The positions go in
// blocks, so that a group looks at the one before once a block, not once a position.
//
// No thread is tied to a group. A group runs until it would have to wait for the one before, then
// puts its state aside and its thread takes the lowest group that can go on: with many more
// groups open than threads, a group that waits, a later pass's shorter work, a thread that the
// system takes away for a while, leave the other threads work to do, and none sleeps while any
// group can run.

// What a group may do with the positions that it asks for.
enum class PassTurn {
  kGo,    // every position asked for has been left by the group before: read and change them
  kWait,  // not yet: keep the group's state and return; the group is run again once they are
  kStop,  // the group before has stopped short: this one is stopped too, and reads nothing more
};

// One group's view of the pipeline. Positions here are the group's own: 0 is its first pass's.
class PassPace {
 public:
  // The end of the block that holds position, at most the group's count.
  [[nodiscard]] std::size_t blockEnd(std::size_t position) const;
  // Whether the group before has left every position below end.
  [[nodiscard]] PassTurn await(std::size_t end);
  // This group has left every position below end: the next group may read and change them.
  void leave(std::size_t end);
  // This group will leave nothing more: the groups after it stop at their next await that asks
  // for more than it had left.
  void stop();

 private:
  friend class PassScheduler;
  PassPace(PassScheduler* scheduler, std::size_t group, std::atomic<std::uint32_t>* before,
           std::atomic<std::uint32_t>* own, std::size_t first, std::size_t count)
      : scheduler_(scheduler),
        group_(group),
        before_(before),
        own_(own),
        first_(first),
        count_(count) {}
  void tell(std::uint32_t left);

  PassScheduler* scheduler_;
  std::size_t group_;
  std::atomic<std::uint32_t>* before_;
  std::atomic<std::uint32_t>* own_;
  std::size_t first_;
  std::size_t count_;
  // The end that the last kWait was for.
  std::size_t wanted_ = 0;
  // The progress of the group before at the last look.
  std::uint32_t seen_ = 0;
};

// The pace of one thread running every pass: no block ends before the group's count, and nothing
// waits.
struct OneThreadPace {
  std::size_t count;
  [[nodiscard]] std::size_t blockEnd(std::size_t /*position*/) const { return count; }
  [[nodiscard]] PassTurn await(std::size_t /*end*/) const { return PassTurn::kGo; }
  void leave(std::size_t /*end*/) const {}
  void stop() const {}
};

// Which group a call of the work is for, and where it keeps the group's state: slot is below
// passPipelineSlots(threads) and no two open groups share it; resumed is false on the group's
// first call, true when it goes on from a kWait; thread (below threads) is the thread running the
// call, so that work can keep a record per thread.
struct PassGroupCall {
  std::size_t group;
  std::size_t slot;
  bool resumed;
  int thread;
};

// work(call, pace): runs call.group's passes over positions group * passesPerGroup to count - 1
// of the caller's list, under pace, from where its last call stopped. Returns true when the group
// is done (or has stopped short, and called pace.stop()), false when pace said kWait.
using PassGroupWork = std::function<bool(const PassGroupCall& call, PassPace& pace)>;

// The number of groups of passesPerGroup passes that count positions take.
[[nodiscard]] std::size_t passGroups(std::size_t count, std::size_t passesPerGroup);

// The slots of group state that a pipeline on threads threads uses.
[[nodiscard]] std::size_t passPipelineSlots(int threads);

// Runs every group of the list's passes on up to threads threads (fewer when the system gives
// fewer), each group on whichever thread is free when it can go on, the lowest first; returns
// when all are done. Threads with no group to run sleep.
// REQUIRES: count < 2^32 - 1; passesPerGroup >= 1; threads >= 1; work throws nothing.
void runPassPipeline(std::size_t count, std::size_t passesPerGroup, int threads,
                     const PassGroupWork& work);

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_PASS_PIPELINE_H_
