// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/part_writes.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/io/fd_io.h"

namespace catorder {

// A buffer: on the heap, or pages for a pipe; busy while its text is still to go out, and, for a
// pipe, how much of it the pipe was handed and its thread has yet to let go of.
struct PartWrites::Buffer {
  std::unique_ptr<char[]> heap;
  std::optional<PipePages> pages;
  std::span<char> room;
  std::size_t handed = 0;
  bool busy = false;
};

PartWrites::PartWrites(int fd, std::size_t parts, std::size_t workers, std::size_t bufferBytes,
                       PipeBuffers pipeBuffers)
    : fd_(fd),
      pipe_(pipeSize(fd) > 0),
      perWorker_(pipe_ && pipeBuffers == PipeBuffers::kOneHuge ? 1 : 2),
      pending_(parts),
      buffers_(perWorker_ * workers),
      taken_(workers, 0),
      wake_(workers),
      waiting_(parts, kNobody) {
  const PipePages::Size pages = perWorker_ == 1 ? PipePages::Size::kHuge : PipePages::Size::kSmall;
  for (Buffer& buffer : buffers_) {
    if (pipe_) {
      buffer.room = buffer.pages.emplace(bufferBytes, pages).room();
    } else {
      buffer.heap = std::make_unique_for_overwrite<char[]>(bufferBytes);
      buffer.room = std::span(buffer.heap.get(), bufferBytes);
    }
  }
}

PartWrites::~PartWrites() = default;

PartWrites::Buffer& PartWrites::next(std::size_t worker) {
  return buffers_[perWorker_ * worker + taken_[worker]];
}

std::span<char> PartWrites::take(std::size_t worker) {
  Buffer* buffer = nullptr;
  {
    std::unique_lock lock(mutex_);
    buffer = &next(worker);
    wake_[worker].wait(lock, [&] { return failed_ || !buffer->busy; });
    if (failed_) return {};
    buffer->busy = true;
  }
  // The text that it held is in the pipe: its pages are let go of before the buffer is filled
  // again, here, while the other threads write.
  if (buffer->handed > 0) {
    buffer->pages->letGo(std::exchange(buffer->handed, 0));
  }
  return buffer->room;
}

void PartWrites::write(std::unique_lock<std::mutex>& lock, const Buffer& buffer,
                       std::string_view text) {
  // Only the thread whose part is next writes, so the write itself needs no lock.
  lock.unlock();
  try {
    if (pipe_) {
      buffer.pages->hand(fd_, text);
    } else {
      writeAll(fd_, text);
    }
  } catch (...) {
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
  const Buffer& buffer = next(worker);
  write(lock, buffer, text);
  // The buffer is filled again at once.
  if (pipe_) buffer.pages->letGo(text.size());
  return !failed_;
}

void PartWrites::handIn(std::size_t part, std::size_t worker, std::string_view text) {
  std::unique_lock lock(mutex_);
  if (failed_) return;
  Buffer& buffer = next(worker);
  taken_[worker] = (taken_[worker] + 1) % perWorker_;
  pending_[part] = {text, &buffer, worker, true};
  if (next_ == part) writeWhatIsIn(lock);
}

void PartWrites::fail() {
  {
    const std::lock_guard lock(mutex_);
    failed_ = true;
  }
  for (std::condition_variable& wake : wake_) wake.notify_all();
}

void PartWrites::done(std::size_t worker) {
  if (!pipe_) return;
  const std::span<Buffer> mine(&buffers_[perWorker_ * worker], perWorker_);
  {
    std::unique_lock lock(mutex_);
    wake_[worker].wait(lock, [&] {
      return failed_ ||
             std::none_of(mine.begin(), mine.end(), [](const Buffer& b) { return b.busy; });
    });
    if (failed_) return;
  }
  for (Buffer& buffer : mine) {
    if (buffer.handed > 0) buffer.pages->drop();
    buffer.handed = 0;
  }
}

void PartWrites::writeWhatIsIn(std::unique_lock<std::mutex>& lock) {
  while (!failed_ && next_ < pending_.size() && pending_[next_].in) {
    const Pending in = pending_[next_];
    write(lock, *in.buffer, in.text);
    if (pipe_) in.buffer->handed = in.text.size();
    in.buffer->busy = false;
    wake_[in.worker].notify_one();
    ++next_;
  }
  // A part that is not in yet may be waiting to write a full buffer.
  if (next_ < pending_.size() && waiting_[next_] != kNobody) wake_[waiting_[next_]].notify_one();
}

}  // namespace catorder
