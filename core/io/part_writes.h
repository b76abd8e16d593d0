// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PART_WRITES_H_
#define CATORDER_CORE_IO_PART_WRITES_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "core/io/pipe_pages.h"

namespace catorder {

// The writes of a list's parts in their order, from threads that lay out the parts' texts out of
// order, each into one of two buffers of its own, which this holds. A text that is laid out whole
// is handed in and written by whichever thread finds it next in line: its own thread at once when
// the part before it is out, else the thread that writes that one, which goes on through every
// text that is in. So no thread waits to be woken for its turn (on a busy machine each wake-up may
// wait for a processor), and a thread waits only when both of its buffers hold texts still to go
// out. A part whose text overfills its buffer writes each full buffer in its turn, waiting for it.
// When a write fails, or fail() is called, nothing after it is written.
//
// Into a pipe the buffers are pages of their own that are handed to the pipe rather than copied
// into it (core/io/pipe_pages.h), and a buffer's pages are let go of by its own thread when it
// takes the buffer again: the pages that the pipe holds are never written again. A writer whose
// parts each fill a huge page may have one buffer a worker, a huge page (for the same memory as
// two of half the size): its thread then waits for its text to go out before it lays out the next,
// and should do what it can before it takes the buffer.
class PartWrites {
 public:
  enum class PipeBuffers { kTwoSmall, kOneHuge };

  // Takes two buffers of bufferBytes for each worker (into a pipe, with kOneHuge, one of huge
  // pages), so that nothing is written when their memory is not there. Throws std::bad_alloc.
  // REQUIRES: parts are handed out to the threads in increasing order; workers is at least the
  // number of threads.
  PartWrites(int fd, std::size_t parts, std::size_t workers, std::size_t bufferBytes,
             PipeBuffers pipeBuffers = PipeBuffers::kTwoSmall);
  PartWrites(const PartWrites&) = delete;
  PartWrites& operator=(const PartWrites&) = delete;
  ~PartWrites();

  // The next of worker's buffers, once the text it held is out; empty when a write has failed.
  // The worker holds it until its part is handed in.
  [[nodiscard]] std::span<char> take(std::size_t worker);
  // A piece of part's text from the start of worker's buffer, which fills the buffer before the
  // part is done: written in its turn, and the buffer may be filled again at once. Throws Failure
  // on a write error; false when an earlier write failed.
  bool writeInTurn(std::size_t part, std::size_t worker, std::string_view text);
  // The rest of part's text, from the start of worker's buffer: written now when in turn, else
  // when the part before it is. Throws Failure on a write error.
  void handIn(std::size_t part, std::size_t worker, std::string_view text);
  // A part that will not be handed in: nothing after it is written, and no thread waits for it.
  void fail();
  // Worker takes no buffer again: once their texts are out, it lets go of their pages itself,
  // alongside the other threads, rather than leave them all to the thread that destroys this.
  void done(std::size_t worker);

 private:
  struct Buffer;
  struct Pending {
    std::string_view text;
    Buffer* buffer = nullptr;
    std::size_t worker = 0;
    bool in = false;
  };
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

  // Writes what is in line from next_ on, part by part; lock is held on entry and on return.
  void writeWhatIsIn(std::unique_lock<std::mutex>& lock);
  void write(std::unique_lock<std::mutex>& lock, const Buffer& buffer, std::string_view text);

  // The buffer that worker holds or takes next.
  [[nodiscard]] Buffer& next(std::size_t worker);

  const int fd_;
  const bool pipe_;
  const std::size_t perWorker_;  // buffers
  std::mutex mutex_;
  std::vector<Pending> pending_;               // by part
  std::vector<Buffer> buffers_;                // by worker, perWorker_ each
  std::vector<std::size_t> taken_;             // by worker: the buffer it holds or takes next
  std::vector<std::condition_variable> wake_;  // by worker
  std::vector<std::size_t> waiting_;           // by part: the worker waiting for its turn
  std::size_t next_ = 0;                       // the part whose text goes out next
  bool failed_ = false;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PART_WRITES_H_
