// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_WRITE_TURNS_H_
#define CATORDER_CORE_IO_WRITE_TURNS_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace catorder {

// Lets the parts write in their order: a part waits, asleep, until the one before it is out.
// Parts are handed out in order and a thread holds its part until it is written, so the parts
// in hand at any time are fewer than the threads and lie side by side: part % slots tells them
// apart, and each slot has a condition of its own, so that passing the turn wakes only the
// thread that holds the next part.
class WriteTurns {
 public:
  // REQUIRES: slots is at least the number of threads that hold parts.
  explicit WriteTurns(std::size_t slots) : turns_(slots) {}

  // Waits for part's turn; false when an earlier part failed, and nothing more may be written.
  bool await(std::size_t part) {
    std::unique_lock lock(mutex_);
    turns_[part % turns_.size()].wait(lock, [&] { return failed_ || written_ == part; });
    return !failed_;
  }
  void pass(std::size_t part) {
    {
      const std::lock_guard lock(mutex_);
      written_ = part + 1;
    }
    turns_[(part + 1) % turns_.size()].notify_one();
  }
  void fail() {
    {
      const std::lock_guard lock(mutex_);
      failed_ = true;
    }
    for (std::condition_variable& turn : turns_) turn.notify_all();
  }

 private:
  std::mutex mutex_;
  std::vector<std::condition_variable> turns_;
  std::size_t written_ = 0;
  bool failed_ = false;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_WRITE_TURNS_H_
