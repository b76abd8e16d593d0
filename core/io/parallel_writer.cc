// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_writer.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/list_writer.h"

namespace catorder {
namespace {

// The longest text: a sign and ten digits.
constexpr std::size_t kLongestValue = std::numeric_limits<std::int32_t>::digits10 + 2;
// The writes themselves go one after another, and beyond this many threads formatting for them
// only made the whole slower here (on 15 cores).
constexpr std::size_t kMostWriteThreads = 8;
// A part's text, and the line break after the last part.
constexpr std::size_t kBufferSize = kValuesPerWritePart * kLongestValue + 1;
// Formatting on threads pays from about this much text a thread. Measured here at 2^20 values,
// on 8 threads: two digits each (2.9 MB) were 9% slower than on one, four digits (4.8 MB) 3%
// faster, nine digits (10 MB) 9% faster; and while other work kept the machine's cores busy,
// 10 MB were 15% faster on two threads than on eight.
constexpr std::size_t kMinParallelWriteBytes = std::size_t{4} << 20;
// The values whose texts tell how long the whole text is.
constexpr std::size_t kSampledValues = 1024;

// The length of the values' text, from that of kSampledValues values spread evenly over them.
// REQUIRES: !values.empty().
std::size_t estimatedTextBytes(std::span<const std::int32_t> values) {
  const std::size_t step = std::max<std::size_t>(1, values.size() / kSampledValues);
  std::size_t bytes = 0;
  std::size_t sampled = 0;
  char text[kLongestValue];
  for (std::size_t i = 0; i < values.size(); i += step, ++sampled)
    bytes += static_cast<std::size_t>(formatValues(values.subspan(i, 1), text) - text);
  return bytes * values.size() / sampled;
}

// Lets the parts write in their order: a part waits, asleep, until the one before it is out.
// Parts are handed out in order and a thread holds its part until it is written, so the parts
// in hand at any time are fewer than the threads and lie side by side: part % slots tells them
// apart, and each slot has a condition of its own, so that passing the turn wakes only the
// thread that holds the next part.
class WriteTurns {
 public:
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

}  // namespace

void writeValuesInParallel(int fd, std::span<const std::int32_t> values, bool newline, Crew& crew) {
  if (values.size() < kMinParallelWriteValues || crew.threads() == 1) {
    writeValues(fd, values, newline);
    return;
  }
  const std::size_t parts = (values.size() + kValuesPerWritePart - 1) / kValuesPerWritePart;
  const std::size_t workers =
      std::min({parts, static_cast<std::size_t>(crew.threads()), kMostWriteThreads});
  // What the threads share; without the memory for it, one thread writes, as it would alone.
  std::vector<std::unique_ptr<char[]>> buffers;
  std::optional<WriteTurns> shared;
  try {
    buffers.resize(workers);
    shared.emplace(workers);
  } catch (const std::bad_alloc&) {
    writeValues(fd, values, newline);
    return;
  }
  WriteTurns& turns = *shared;
  crew.forEachPart(
      parts,
      [&](std::size_t part, int worker) {
        // Whatever stops a part stops the parts after it, which would otherwise wait for it.
        try {
          const std::size_t first = part * kValuesPerWritePart;
          const std::span<const std::int32_t> slice =
              values.subspan(first, std::min(kValuesPerWritePart, values.size() - first));
          const bool lineBreak = newline && part + 1 == parts;
          auto& buffer = buffers[static_cast<std::size_t>(worker)];
          // Made by the thread that fills it, so that its pages are first touched there.
          if (!buffer) buffer.reset(new (std::nothrow) char[kBufferSize]);
          if (!buffer) {
            // No memory for this thread's buffer: it writes its part as one thread would, in
            // its turn, and the others go on as they were.
            if (!turns.await(part)) return;
            writeValues(fd, slice, lineBreak);
          } else {
            char* const begin = buffer.get();
            char* next = formatValues(slice, begin);
            if (lineBreak) *next++ = '\n';
            if (!turns.await(part)) return;
            writeAll(fd, std::string_view(begin, next));
          }
        } catch (...) {
          turns.fail();
          throw;
        }
        turns.pass(part);
      },
      static_cast<int>(workers));
}

void writeValuesOnThreads(int fd, std::span<const std::int32_t> values, bool newline, int threads) {
  const std::size_t bytes =
      threads > 1 && values.size() >= kMinParallelWriteValues ? estimatedTextBytes(values) : 0;
  // A thread for every kMinParallelWriteBytes of text, and no more than the formatting can use.
  const std::size_t helpers = std::min(
      {static_cast<std::size_t>(threads), kMostWriteThreads, bytes / kMinParallelWriteBytes});
  if (helpers <= 1) {
    writeValues(fd, values, newline);
    return;
  }
  Crew crew(static_cast<int>(helpers), helpers * kBufferSize);
  writeValuesInParallel(fd, values, newline, crew);
}

}  // namespace catorder
