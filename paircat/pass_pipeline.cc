#include "paircat/pass_pipeline.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "core/threads/crew.h"

namespace catorder {
namespace {

// Positions a group takes between looks at the group before: large enough that the look costs
// little beside the block's passes, small enough that each group is only a little behind the one
// before, since the last group's end waits on every group's lag.
constexpr std::size_t kBlock = 256;

// A group that waits goes on once the group before is this many blocks past what it waited for,
// so that it then runs for a while rather than a block between waits.
constexpr std::size_t kSlackBlocks = 1;

// Open groups per thread: enough that most threads find a group that can go on while the others
// wait on the groups before them.
constexpr std::size_t kGroupsPerThread = 4;

// What a group's progress holds once it has stopped short.
constexpr std::uint32_t kStopped = std::numeric_limits<std::uint32_t>::max();

// What a group's need holds while it is not waiting (no group waits for position 0).
constexpr std::uint32_t kNotWaiting = 0;

// The progress of one open group. Each word on a cache line of its own: left is stored once a
// block and read by the group after, need is read by the group before once a block and stored
// only when the group parks; on one line, every store of left would take the line away from the
// group before at its next look at need, a transfer from core to core each block.
struct GroupProgress {
  // Every position below it has been left by the group for good (or kStopped).
  alignas(64) std::atomic<std::uint32_t> left{0};
  // While the group waits: the progress of the group before that it waits for.
  alignas(64) std::atomic<std::uint32_t> need{kNotWaiting};
};

}  // namespace

std::size_t passGroups(std::size_t count, std::size_t passesPerGroup) {
  // A group is needed while its first position has a position after it.
  return count < 2 ? 0 : (count - 2) / passesPerGroup + 1;
}

std::size_t passPipelineSlots(int threads) {
  // Two more than the open groups: a slot is taken again only once its group and the group
  // after it, which reads its progress, are both done.
  return kGroupsPerThread * static_cast<std::size_t>(std::max(threads, 1)) + 2;
}

// The open groups, the ones that can go on (lowest first), and the threads that sleep for want
// of one. A group that must wait is parked: its need says for what, and the group before wakes
// it when its progress reaches that.
class PassScheduler {
 public:
  PassScheduler(std::size_t count, std::size_t passesPerGroup, int threads,
                const PassGroupWork& work)
      : count_(count),
        passesPerGroup_(passesPerGroup),
        groups_(passGroups(count, passesPerGroup)),
        slots_(passPipelineSlots(threads)),
        progress_(std::make_unique<GroupProgress[]>(slots_)),
        resumed_(slots_, false),
        done_(slots_, false),
        work_(work) {
    ready_.reserve(slots_);
    const std::lock_guard lock(mutex_);
    admit();
  }

  [[nodiscard]] std::size_t groups() const { return groups_; }

  // One thread's share: runs groups until every group is done.
  void serve(int thread);

  // The group's progress is now left: wakes the group after when it waits for no more.
  void wakeAfter(std::size_t group, std::uint32_t left);

 private:
  bool runGroup(std::size_t group, bool resumed, int thread);
  bool park(std::size_t group, std::uint32_t need);
  void finish(std::size_t group, std::unique_lock<std::mutex>& lock);
  void admit();
  void wakeOne() {
    wakes_.fetch_add(1, std::memory_order_release);
    wakes_.notify_one();
  }

  const std::size_t count_;
  const std::size_t passesPerGroup_;
  const std::size_t groups_;
  const std::size_t slots_;
  std::unique_ptr<GroupProgress[]> progress_;  // by slot

  // All under mutex_.
  std::mutex mutex_;
  // Bumped, after mutex_ is let go, whenever a sleeping thread is to wake; the sleepers wait on
  // it. A futex, not a condition variable: waking costs the waker one call, and never a wait of
  // its own for the threads woken before to get going.
  std::atomic<std::uint32_t> wakes_{0};
  std::vector<std::size_t> ready_;  // a heap, lowest group on top
  std::vector<bool> resumed_;       // by slot: the group has been run before
  std::vector<bool> done_;          // by slot: the group is done
  std::size_t admitted_ = 0;        // the groups opened so far
  std::size_t lowestOpen_ = 0;      // every group below it is done
  std::size_t finished_ = 0;
  int sleeping_ = 0;

  const PassGroupWork& work_;
};

std::size_t PassPace::blockEnd(std::size_t position) const {
  const std::size_t end = ((first_ + position) / kBlock + 1) * kBlock - first_;
  return std::min(end, count_);
}

PassTurn PassPace::await(std::size_t end) {
  if (before_ == nullptr) return PassTurn::kGo;
  // What the group before was seen to have left is still left: its line, which it stores once a
  // block, is read again only when this group needs more.
  if (seen_ != kStopped && seen_ >= first_ + end) return PassTurn::kGo;
  const std::uint32_t left = before_->load(std::memory_order_acquire);
  seen_ = left;
  if (left == kStopped) {
    stop();
    return PassTurn::kStop;
  }
  if (left >= first_ + end) return PassTurn::kGo;
  wanted_ = end;
  return PassTurn::kWait;
}

void PassPace::leave(std::size_t end) { tell(static_cast<std::uint32_t>(first_ + end)); }

void PassPace::stop() { tell(kStopped); }

void PassPace::tell(std::uint32_t left) {
  // Sequentially consistent, as is the group after's look at it when it parks: one of the two
  // sees the other's store, so a group is never left parked for progress already made.
  own_->store(left, std::memory_order_seq_cst);
  scheduler_->wakeAfter(group_, left);
}

void PassScheduler::wakeAfter(std::size_t group, std::uint32_t left) {
  if (group + 1 >= groups_) return;
  // The slot after is the next group's, or a done group's not yet taken again, whose need is
  // kNotWaiting.
  GroupProgress& next = progress_[(group + 1) % slots_];
  std::uint32_t need = next.need.load(std::memory_order_seq_cst);
  if (need == kNotWaiting || need > left) return;
  // The group parks again only for more progress than this, so winning here means that it
  // waits for this very progress and no thread has taken it up since.
  if (!next.need.compare_exchange_strong(need, kNotWaiting, std::memory_order_seq_cst)) return;
  bool sleeper = false;
  {
    const std::lock_guard lock(mutex_);
    ready_.push_back(group + 1);
    std::push_heap(ready_.begin(), ready_.end(), std::greater<>());
    sleeper = sleeping_ > 0;
  }
  // Outside the lock, so that the thread woken does not at once wait for it.
  if (sleeper) wakeOne();
}

// True when the group parks; false when the group before has made the progress meanwhile, and
// the caller goes on with it.
bool PassScheduler::park(std::size_t group, std::uint32_t need) {
  GroupProgress& own = progress_[group % slots_];
  own.need.store(need, std::memory_order_seq_cst);
  if (progress_[(group - 1) % slots_].left.load(std::memory_order_seq_cst) < need) return true;
  // Whoever sets need back runs the group: this thread, or the one that has made it ready.
  std::uint32_t expected = need;
  return !own.need.compare_exchange_strong(expected, kNotWaiting, std::memory_order_seq_cst);
}

// True when the group is done; false when it has parked.
bool PassScheduler::runGroup(std::size_t group, bool resumed, int thread) {
  const std::size_t slot = group % slots_;
  const std::size_t first = group * passesPerGroup_;
  PassPace pace(this, group, group == 0 ? nullptr : &progress_[(group - 1) % slots_].left,
                &progress_[slot].left, first, count_ - first);
  for (;;) {
    if (work_({group, slot, resumed, thread}, pace)) return true;
    resumed = true;
    const std::size_t need =
        std::min(first + pace.wanted_ + kSlackBlocks * kBlock, static_cast<std::size_t>(count_));
    if (park(group, static_cast<std::uint32_t>(need))) return false;
  }
}

void PassScheduler::serve(int thread) {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (ready_.empty() && finished_ < groups_) {
      // Read under the lock: a group made ready after this look bumps it after.
      const std::uint32_t seen = wakes_.load(std::memory_order_relaxed);
      ++sleeping_;
      lock.unlock();
      wakes_.wait(seen, std::memory_order_acquire);
      lock.lock();
      --sleeping_;
    }
    if (ready_.empty()) return;
    std::pop_heap(ready_.begin(), ready_.end(), std::greater<>());
    const std::size_t group = ready_.back();
    ready_.pop_back();
    const bool resumed = resumed_[group % slots_];
    resumed_[group % slots_] = true;
    lock.unlock();
    const bool done = runGroup(group, resumed, thread);
    lock.lock();
    if (done) finish(group, lock);
  }
}

// Under lock, which it may let go for a while.
void PassScheduler::finish(std::size_t group, std::unique_lock<std::mutex>& lock) {
  done_[group % slots_] = true;
  ++finished_;
  while (lowestOpen_ < admitted_ && done_[lowestOpen_ % slots_]) {
    done_[lowestOpen_ % slots_] = false;
    ++lowestOpen_;
  }
  admit();
  if (finished_ == groups_) {
    lock.unlock();
    wakes_.fetch_add(1, std::memory_order_release);
    wakes_.notify_all();
    lock.lock();
  } else if (sleeping_ > 0 && ready_.size() > 1) {
    // This thread takes one of them.
    lock.unlock();
    wakeOne();
    lock.lock();
  }
}

// Under mutex_: opens the groups whose slots are free, each ready to take its first positions.
void PassScheduler::admit() {
  while (admitted_ < groups_ && admitted_ + 2 <= lowestOpen_ + slots_) {
    const std::size_t slot = admitted_ % slots_;
    progress_[slot].left.store(0, std::memory_order_relaxed);
    progress_[slot].need.store(kNotWaiting, std::memory_order_relaxed);
    resumed_[slot] = false;
    ready_.push_back(admitted_++);
    std::push_heap(ready_.begin(), ready_.end(), std::greater<>());
  }
}

void runPassPipeline(std::size_t count, std::size_t passesPerGroup, int threads,
                     const PassGroupWork& work) {
  assert(count < kStopped && passesPerGroup >= 1 && threads >= 1);
  PassScheduler scheduler(count, passesPerGroup, threads, work);
  const std::size_t groups = scheduler.groups();
  if (groups == 0) return;
  Crew crew(static_cast<int>(std::min(groups, static_cast<std::size_t>(threads))));
  // Any thread runs any group, so the run needs no thread in particular: it ends with those that
  // the system gives.
  const auto parts = static_cast<std::size_t>(crew.threads());
  crew.forEachPart(
      parts, [&](std::size_t part, int /*worker*/) { scheduler.serve(static_cast<int>(part)); });
}

}  // namespace catorder
