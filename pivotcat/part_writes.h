#ifndef CATORDER_PIVOTCAT_PART_WRITES_H_
#define CATORDER_PIVOTCAT_PART_WRITES_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

namespace catorder {

// The writes of a list's parts in their order, from threads that lay out the parts' texts out of
// order, each into one of two buffers of its own. A text that is laid out whole is handed in
// and written by whichever thread finds it next in line: its own thread at once when the part
// before it is out, else the thread that writes that one, which goes on through every text that
// is in. So no thread waits to be woken for its turn (on a busy machine each wake-up may wait for
// a processor), and a thread waits only when both of its buffers hold texts still to go out. A
// part whose text overfills its buffer writes each full buffer in its turn, waiting for it. When a
// write fails, nothing after it is written.
class PartWrites {
 public:
  // REQUIRES: parts are handed out to the threads in increasing order; workers is at least the
  // number of threads.
  PartWrites(int fd, std::size_t parts, std::size_t workers);

  // Waits until buffer `buffer` (0 or 1) of worker is free; false when a write has failed.
  bool take(std::size_t worker, std::size_t buffer);
  // A piece of part's text that fills the buffer before the part is done: written in its turn.
  // Throws Failure on a write error; false when an earlier write failed.
  bool writeInTurn(std::size_t part, std::size_t worker, std::string_view text);
  // The rest of part's text, in worker's buffer: written now when in turn, else when the part
  // before it is. Throws Failure on a write error.
  void handIn(std::size_t part, std::size_t worker, std::size_t buffer, std::string_view text);

 private:
  struct Pending {
    std::string_view text;
    std::size_t worker = 0;
    std::size_t buffer = 0;
    bool in = false;
  };
  static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

  // Writes what is in line from next_ on, part by part; lock is held on entry and on return.
  void writeWhatIsIn(std::unique_lock<std::mutex>& lock);
  void write(std::unique_lock<std::mutex>& lock, std::string_view text);

  const int fd_;
  std::mutex mutex_;
  std::vector<Pending> pending_;               // by part
  std::vector<char> busy_;                     // by worker and buffer
  std::vector<std::condition_variable> wake_;  // by worker
  std::vector<std::size_t> waiting_;           // by part: the worker waiting for its turn
  std::size_t next_ = 0;                       // the part whose text goes out next
  bool failed_ = false;
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_PART_WRITES_H_
