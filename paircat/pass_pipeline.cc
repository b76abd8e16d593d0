#include "paircat/pass_pipeline.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

#include "core/threads/crew.h"

namespace catorder {
namespace {

// Positions a group takes between waits: large enough that waking the next group costs little
// beside the block's passes, small enough that the threads all start soon after the first.
constexpr std::size_t kBlock = 1024;

// What a group's progress holds once it has stopped short.
constexpr std::uint32_t kStopped = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::size_t PassPace::blockEnd(std::size_t position) const {
  const std::size_t end = ((first_ + position) / kBlock + 1) * kBlock - first_;
  return std::min(end, count_);
}

bool PassPace::await(std::size_t end) {
  if (before_ == nullptr) return true;
  const auto wanted = static_cast<std::uint32_t>(first_ + end);
  std::uint32_t left = before_->load(std::memory_order_acquire);
  while (left < wanted) {
    before_->wait(left, std::memory_order_acquire);
    left = before_->load(std::memory_order_acquire);
  }
  if (left == kStopped) {
    stop();
    return false;
  }
  return true;
}

void PassPace::leave(std::size_t end) {
  own_->store(static_cast<std::uint32_t>(first_ + end), std::memory_order_release);
  own_->notify_one();
}

void PassPace::stop() {
  own_->store(kStopped, std::memory_order_release);
  own_->notify_one();
}

std::size_t passGroups(std::size_t count, std::size_t passesPerGroup) {
  // A group is needed while its first position has a position after it.
  return count < 2 ? 0 : (count - 2) / passesPerGroup + 1;
}

// Builds each group's pace over the shared progress, one slot per group.
class PassPipelineRun {
 public:
  PassPipelineRun(std::size_t count, std::size_t passesPerGroup)
      : count_(count),
        passesPerGroup_(passesPerGroup),
        groups_(passGroups(count, passesPerGroup)),
        left_(std::make_unique<std::atomic<std::uint32_t>[]>(groups_)) {}

  [[nodiscard]] std::size_t groups() const { return groups_; }

  [[nodiscard]] PassPace pace(std::size_t group) {
    const std::size_t first = group * passesPerGroup_;
    return {group == 0 ? nullptr : &left_[group - 1], &left_[group], first, count_ - first};
  }

 private:
  std::size_t count_;
  std::size_t passesPerGroup_;
  std::size_t groups_;
  // left_[g]: every position below it has been left by group g for good (or kStopped).
  std::unique_ptr<std::atomic<std::uint32_t>[]> left_;
};

void runPassPipeline(std::size_t count, std::size_t passesPerGroup, int threads,
                     const PassGroupWork& work) {
  assert(count < kStopped && passesPerGroup >= 1 && threads >= 1);
  PassPipelineRun run(count, passesPerGroup);
  const std::size_t groups = run.groups();
  if (groups == 0) return;
  Crew crew(static_cast<int>(std::min(groups, static_cast<std::size_t>(threads))));
  // One part per thread of the crew, so that every part runs at once: a group waits on one run
  // by another part, which must not be left waiting for a thread.
  const auto parts = static_cast<std::size_t>(crew.threads());
  crew.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    for (std::size_t group = part; group < groups; group += parts) {
      PassPace pace = run.pace(group);
      work(group, pace, static_cast<int>(part));
    }
  });
}

}  // namespace catorder
