/*
 * Puts texts laid out by several threads onto one descriptor in part order. A worker calls take
 * for a buffer, may send full pieces through writeInTurn, and ends the part with handIn, which
 * alone passes the turn on. One mutex guards the turn, the buffer flags and the failure flag, and
 * is let go during the write itself.
 */
#include "pivotcat/part_writes.h"

#include "core/io/fd_io.h"

namespace catorder {

PartWrites::PartWrites(int fd, std::size_t parts, std::size_t workers)
    : fd_(fd), pending_(parts), busy_(2 * workers, 0), wake_(workers), waiting_(parts, kNobody) {}

bool PartWrites::take(std::size_t worker, std::size_t buffer) {
  std::unique_lock lock(mutex_);
  wake_[worker].wait(lock, [&] { return failed_ || busy_[2 * worker + buffer] == 0; });
  if (failed_) return false;
  busy_[2 * worker + buffer] = 1;
  return true;
}

void PartWrites::write(std::unique_lock<std::mutex>& lock, std::string_view text) {
  // Only the thread whose part is next writes, so the write itself needs no lock.
  lock.unlock();
  try {
    writeAll(fd_, text);
  } catch (...) {
    // Set under the lock, so no thread can miss it between its check and its wait.
    lock.lock();
    failed_ = true;
    for (std::condition_variable& wake : wake_) wake.notify_all();
    throw;
  }
  lock.lock();
}

bool PartWrites::writeInTurn(std::size_t part, std::size_t worker, std::string_view text) {
  std::unique_lock lock(mutex_);
  while (!failed_ && next_ != part) {
    waiting_[part] = worker;
    wake_[worker].wait(lock);
  }
  if (failed_) return false;
  write(lock, text);
  return !failed_;
}

void PartWrites::handIn(std::size_t part, std::size_t worker, std::size_t buffer,
                        std::string_view text) {
  std::unique_lock lock(mutex_);
  if (failed_) return;
  pending_[part] = {text, worker, buffer, true};
  // During a write next_ still names the part going out, so one handed in meanwhile starts no
  // second write; the writer's loop finds it.
  if (next_ == part) writeWhatIsIn(lock);
}

void PartWrites::writeWhatIsIn(std::unique_lock<std::mutex>& lock) {
  while (!failed_ && next_ < pending_.size() && pending_[next_].in) {
    const Pending in = pending_[next_];
    write(lock, in.text);
    busy_[2 * in.worker + in.buffer] = 0;
    wake_[in.worker].notify_one();
    ++next_;
  }
  // A part that is not in yet may be waiting to write a full buffer.
  if (next_ < pending_.size() && waiting_[next_] != kNobody) wake_[waiting_[next_]].notify_one();
}

}  // namespace catorder
