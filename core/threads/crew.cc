// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/crew.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <system_error>

namespace catorder {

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

Crew::Crew(int threads) {
  assert(threads >= 1);
  const auto wanted = static_cast<std::size_t>(std::max(threads, 1) - 1);
  helpers_.reserve(wanted);
  for (std::size_t helper = 0; helper < wanted; ++helper) {
    try {
      helpers_.emplace_back([this, worker = static_cast<int>(helper) + 1] { serve(worker); });
    } catch (const std::system_error&) {
      break;  // No more threads to be had: the crew works with those it has.
    }
  }
}

Crew::~Crew() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  // The jthreads join as helpers_ goes.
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
