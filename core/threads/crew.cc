// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/crew.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <exception>

namespace catorder {
namespace {

// What a helper takes: its thread, and its share of small allocations.
std::size_t helperBytes() { return threadBytes() + (std::size_t{64} << 10); }

// Whether bytes of memory can be had now: asked for as malloc asks for a large block and given
// back at once, untouched, so that it costs no pages.
bool memoryToBeHad(std::size_t bytes) {
  void* const block =
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return false;
  munmap(block, bytes);
  return true;
}

}  // namespace

// One forEachPart: what its threads share.
class Crew::Job {
 public:
  Job(std::size_t parts, const PartWork& work) : parts_(parts), work_(work) {}

  // Runs parts until none are left or one has failed.
  void run(int worker) {
    while (!failed_.load(std::memory_order_relaxed)) {
      const std::size_t part = next_.fetch_add(1, std::memory_order_relaxed);
      if (part >= parts_) return;
      try {
        work_(part, worker);
      } catch (...) {
        fail(part, std::current_exception());
      }
    }
  }

  void rethrowFirstFailure() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Parts are handed out in increasing order and a started part always runs to its end, so
  // every part below a failed one has run by the time the job finishes: keeping the lowest
  // failed part gives the exception that one thread would have met first.
  void fail(std::size_t part, std::exception_ptr exception) {
    const std::lock_guard lock(mutex_);
    if (!failure_ || part < failedPart_) {
      failure_ = std::move(exception);
      failedPart_ = part;
    }
    failed_.store(true, std::memory_order_relaxed);
  }

  const std::size_t parts_;
  const PartWork& work_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::size_t failedPart_ = 0;
};

Crew::Crew(int threads, std::size_t workBytes) {
  assert(threads >= 1);
  int wanted = std::max(threads, 1) - 1;
  while (workBytes > 0 && wanted > 0) {
    const std::size_t stacks = static_cast<std::size_t>(wanted) * helperBytes();
    // Overflow check: more than any address space holds is not to be had.
    if (workBytes <= SIZE_MAX - stacks && memoryToBeHad(workBytes + stacks)) break;
    wanted /= 2;
  }
  for (int worker = 1; worker <= wanted; ++worker) {
    // No more threads to be had: the crew works with those it has.
    if (!helpers_.start([this, worker] { serve(worker); })) break;
  }
}

Crew::~Crew() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  helpers_.joinAll();
}

void Crew::serve(int worker) {
  std::size_t served = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return ending_ || jobNumber_ != served; });
    if (ending_) return;
    served = jobNumber_;
    // A helper numbered past the job's workers stays out of it (so that worker numbers stay
    // below the number of parts), and touches nothing of it: the job may end without it.
    if (worker >= jobWorkers_) continue;
    Job* const job = job_;
    lock.unlock();
    job->run(worker);
    lock.lock();
    if (--helpersBusy_ == 0) done_.notify_one();
  }
}

void Crew::forEachPart(std::size_t parts, const PartWork& work, int maxThreads) {
  const auto workers = static_cast<int>(
      std::min(parts, static_cast<std::size_t>(std::clamp(maxThreads, 1, threads()))));
  if (workers <= 1) {
    for (std::size_t part = 0; part < parts; ++part) work(part, 0);
    return;
  }
  Job job(parts, work);
  {
    const std::lock_guard lock(mutex_);
    job_ = &job;
    ++jobNumber_;
    jobWorkers_ = workers;
    helpersBusy_ = workers - 1;
  }
  wake_.notify_all();
  job.run(0);
  {
    // The job outlives every helper's use of it: each one in it counts itself out here last.
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return helpersBusy_ == 0; });
    job_ = nullptr;
  }
  job.rethrowFirstFailure();
}

}  // namespace catorder
