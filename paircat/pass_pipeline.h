#ifndef CATORDER_PAIRCAT_PASS_PIPELINE_H_
#define CATORDER_PAIRCAT_PASS_PIPELINE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace catorder {

// The exchange passes in groups on several threads at once. Group g is the passes from position
// g * passesPerGroup on, and it may read a position only once group g - 1 has left it for good, so
// every pass meets every position after the passes before it, on the values as they stand: the
// method's comparisons, in its order for each position, whatever the timing. The positions go in
// blocks, so that a group waits and wakes the next once a block, not once a position.

// One group's view of the pipeline. Positions here are the group's own: 0 is its first pass's.
class PassPace {
 public:
  // The end of the block that holds position, at most the group's count.
  [[nodiscard]] std::size_t blockEnd(std::size_t position) const;
  // Sleeps until the group before has left every position below end. False when that group has
  // stopped short instead: this one is then stopped too, and must read nothing more.
  [[nodiscard]] bool await(std::size_t end);
  // This group has left every position below end: the next group may read and change them.
  void leave(std::size_t end);
  // This group will leave nothing more: the groups after it stop at their next await.
  void stop();

 private:
  friend class PassPipelineRun;
  PassPace(std::atomic<std::uint32_t>* before, std::atomic<std::uint32_t>* own, std::size_t first,
           std::size_t count)
      : before_(before), own_(own), first_(first), count_(count) {}

  std::atomic<std::uint32_t>* before_;
  std::atomic<std::uint32_t>* own_;
  std::size_t first_;
  std::size_t count_;
};

// The pace of one thread running every pass: no block ends before the group's count, and nothing
// waits.
struct OneThreadPace {
  std::size_t count;
  [[nodiscard]] std::size_t blockEnd(std::size_t /*position*/) const { return count; }
  [[nodiscard]] bool await(std::size_t /*end*/) const { return true; }
  void leave(std::size_t /*end*/) const {}
  void stop() const {}
};

// work(group, pace, thread): runs group's passes over positions group * passesPerGroup to
// count - 1 of the caller's list, under pace; thread (below threads) is the thread running it, so
// that work can keep a record per thread. A group that stops short calls pace.stop().
using PassGroupWork = std::function<void(std::size_t group, PassPace& pace, int thread)>;

// The number of groups of passesPerGroup passes that count positions take.
[[nodiscard]] std::size_t passGroups(std::size_t count, std::size_t passesPerGroup);

// Runs every group of the list's passes on up to threads threads (fewer when the system gives
// fewer), groups dealt round-robin; returns when all have returned. Waiting threads sleep.
// REQUIRES: count < 2^32 - 1; passesPerGroup >= 1; threads >= 1; work throws nothing.
void runPassPipeline(std::size_t count, std::size_t passesPerGroup, int threads,
                     const PassGroupWork& work);

}  // namespace catorder

#endif  // CATORDER_PAIRCAT_PASS_PIPELINE_H_
