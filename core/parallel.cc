#include "core/parallel.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace catorder {
namespace {

// What the threads of one forEachPart share.
class Parts {
 public:
  Parts(std::size_t parts, const PartWork& work) : parts_(parts), work_(work) {}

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
    // Every thread has been joined: nothing else touches the failure any more.
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Parts are handed out in increasing order and a started part always runs to its end, so
  // every part below a failed one has run by the time the threads are joined: keeping the
  // lowest failed part gives the exception that one thread would have met first.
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

}  // namespace

void forEachPart(int threads, std::size_t parts, const PartWork& work) {
  assert(threads >= 1);
  const auto workers =
      static_cast<int>(std::min(parts, static_cast<std::size_t>(std::max(threads, 1))));
  if (workers <= 1) {
    for (std::size_t part = 0; part < parts; ++part) work(part, 0);
    return;
  }
  Parts shared(parts, work);
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker) {
      try {
        helpers.emplace_back([&shared, worker] { shared.run(worker); });
      } catch (const std::system_error&) {
        // No more threads to be had: the ones running, and this one, do the rest.
        break;
      }
    }
    shared.run(0);
  }  // Joins the helpers.
  shared.rethrowFirstFailure();
}

}  // namespace catorder
