// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_reader.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/failure.h"
#include "core/io/input_text.h"
#include "core/io/input_windows.h"
#include "core/io/plain_items.h"
#include "core/threads/prefault.h"

namespace catorder {
namespace {

// Few windows keep the threads' waits for each other few. The buffers' pages that a window's
// values do not reach are never touched, so they take no memory.
constexpr std::size_t kWindowBytes = std::size_t{4} << 20;
// More blocks than threads, so that a thread the system keeps waiting holds up only a small
// part of a window: the others take the rest.
constexpr std::size_t kBlocksPerThread = 4;
// A block is worth a thread from this size on.
constexpr std::size_t kMinBlockBytes = std::size_t{64} << 10;
// With threads, a counted list read by one thread has its pages mapped ahead of that thread from
// this many values on, by at most so many threads: below, there are too few pages to be worth
// a thread, and more threads only contend for the system's page allocator.
constexpr std::size_t kMinMappedValues = std::size_t{1} << 17;
constexpr int kMostMappingThreads = 3;
// Values without a count are kept in chunks of this many until the end, so that growing the
// list never copies it.
constexpr std::size_t kChunkValues = std::size_t{1} << 18;
// A counted list grows by at least this many values at a time, its pages mapped on the crew
// first: in steps that stay ahead of the values, since a count may promise far more values than
// the input holds (16 MiB).
constexpr std::size_t kRoomStepValues = std::size_t{1} << 22;

// Values without a count, in chunks that never move.
class Chunks {
 public:
  // Makes room for size values in all.
  void reserve(std::size_t size) {
    while (chunks_.size() * kChunkValues < size)
      chunks_.push_back(std::make_unique_for_overwrite<std::int32_t[]>(kChunkValues));
  }
  // Copies values to [at, at + values.size()), which reserve has made room for.
  void put(std::size_t at, const std::int32_t* values, std::size_t size) {
    while (size > 0) {
      const std::size_t n = std::min(size, kChunkValues - at % kChunkValues);
      std::copy_n(values, n, chunks_[at / kChunkValues].get() + at % kChunkValues);
      at += n;
      values += n;
      size -= n;
    }
  }
  // Copies the first size values to out, and releases each chunk once it is copied, so that the
  // list is not held twice.
  void copyTo(std::int32_t* out, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kChunkValues) {
      std::unique_ptr<std::int32_t[]>& chunk = chunks_[at / kChunkValues];
      std::copy_n(chunk.get(), std::min(kChunkValues, size - at), out + at);
      chunk.reset();
    }
  }

 private:
  std::vector<std::unique_ptr<std::int32_t[]>> chunks_;
};

class ParallelReader {
 public:
  // With no crew, one is started for input longer than one window; shorter input is read by
  // readValues alone.
  ParallelReader(const BlockReader& read, ReadRules rules, Crew* crew, int threads,
                 std::size_t windowBytes)
      : crew_(crew),
        windows_(read, windowBytes),
        minBlock_(std::max<std::size_t>(1, std::min(kMinBlockBytes, windowBytes / 16))),
        blocks_(kBlocksPerThread *
                static_cast<std::size_t>(crew != nullptr ? crew->threads() : threads)),
        threads_(crew != nullptr ? crew->threads() : threads),
        rules_(rules) {}

  // How many bytes of the input the list took, as readValues tells it; set by read.
  [[nodiscard]] std::uint64_t consumed() const { return consumed_; }

  std::vector<std::int32_t> read() {
    std::size_t from = 0;
    if (!readStart(from)) return handOver(0, 0);
    if (crew_ == nullptr) {
      // Short lists are one thread's: with a count, fewer values than a window holds; without,
      // input that ends within the first window.
      if (rules_.counted ? count_ < kMinParallelReadValues : windows_.ended())
        return readOnThisThread();
      // The helpers leave room for the list and for what they read and scan into: the window
      // read ahead and the scanned values, three windows' worth.
      crew_ = &ownCrew_.emplace(
          threads_, (rules_.counted ? count_ * sizeof(std::int32_t) : 0) + 3 * windows_.capacity());
    }
    if (!prepareForThreads(from)) return handOverAll();  // readValues says so, in its words.
    for (;;) {
      const std::size_t cut = windows_.cut(from);
      if (cut == InputWindows::kNoCut) return handOver(from, taken_);
      // A failed read leaves the window without its end: what it holds is scanned, and
      // readValues meets the failure where one thread would, when it reads on.
      const bool atEnd = windows_.ended() && !windows_.failed();
      const std::size_t blocks = split(from, cut);
      scanBlocks(from, cut, blocks);
      const Tally tally = tallyBlocks(blocks);
      store(std::min(tally.stop, blocks), tally.total);
      if (tally.stop != blocks) return handOver(blocks_[tally.stop].begin, taken_, cut);
      if (tally.done) {
        consumed_ = lastValueEnd(tally, from);
        return finish();
      }
      if (windows_.failed()) return handOver(cut, taken_);
      if (atEnd) {
        if (rules_.counted && rules_.strict && taken_ < count_) {
          return handOver(windows_.size(), taken_);
        }
        consumed_ = windowStart_ + windows_.size();
        return finish();
      }
      nextWindow(cut);
      from = 0;
    }
  }

 private:
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t count = 0;
    std::size_t take = 0;
    std::size_t at = 0;
    std::int32_t* values = nullptr;  // in scanned_, room for (end - begin + 1) / 2
  };

  static constexpr std::size_t kNoLimit = InputWindows::kNoLimit;
  static constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();

  // What a window's blocks give: the values in all, the first block that readValues must read
  // from (the number of blocks when there is none), and whether the list is complete.
  struct Tally {
    std::size_t total = 0;
    std::size_t stop = 0;
    std::size_t last = kNoBlock;  // the last block that gives values
    bool done = false;
  };

  // With a count and no --strict, one thread reads no further than the last value: so neither
  // does this reader.
  [[nodiscard]] bool limited() const { return rules_.counted && !rules_.strict; }

  // The values that the list still needs after taken ones, where its reading is limited().
  [[nodiscard]] std::size_t rest(std::size_t taken) const {
    if (!limited()) return kNoLimit;
    return count_ > taken ? count_ - taken : 0;
  }

  // Reads the start of the input into the first window. With a count, the first read is short,
  // and one more block at a time is read only while the count goes on; the count then tells how
  // far to read. Returns false when the count is not plain: readValues reads it, from the start.
  bool readStart(std::size_t& from) {
    if (!rules_.counted) {
      windows_.readOn(kNoLimit);
      return true;
    }
    std::size_t at = 0;
    std::uint64_t count = 0;
    if (windows_.readCount(at, count) != PlainCount::kTaken) return false;
    count_ = count;
    countTaken_ = true;
    from = at;
    return true;
  }

  // Makes what the threads need, now that they are known to pay, and reads the first window on
  // from from. Returns false when memory cannot hold a counted list.
  bool prepareForThreads(std::size_t from) {
    if (rules_.counted) {
      try {
        values_.reserve(count_);
      } catch (const std::bad_alloc&) {
        return false;
      }
      // Address space only: the pages are mapped as the values reach them (makeRoom).
      adviseHugePages(values_.data(), count_ * sizeof(std::int32_t), threads_);
    }
    windows_.makeNext();
    scanned_ = std::make_unique_for_overwrite<std::int32_t[]>(
        (windows_.capacity() + blocks_.size()) / 2 + 1);
    windows_.prefault(*crew_);
    windows_.readOn(InputWindows::readLimit(from, rest(0)));
    return true;
  }

  // Scans the blocks of [from, cut) on the crew. Meanwhile one thread reads the next window
  // after the carried item (the bytes from cut on); but not when this window may hold the last
  // value of the count, so that the input is not read much further than one thread would.
  void scanBlocks(std::size_t from, std::size_t cut, std::size_t blocks) {
    const char* const bytes = windows_.bytes();
    const std::optional<std::size_t> ahead = windows_.carryAhead(from, cut, rest(taken_));
    crew_->forEachPart((ahead ? 1 : 0) + blocks, [&](std::size_t part, int /*worker*/) {
      if (ahead && part == 0) {
        windows_.readAhead(*ahead);
        return;
      }
      Block& block = blocks_[part - (ahead ? 1 : 0)];
      block.count = scanPlainBlock(bytes + block.begin, bytes + block.end, block.values);
    });
  }

  // Goes through the scanned blocks in order, giving each its values' place in the list, as far
  // as the plain part goes and the list wants values.
  Tally tallyBlocks(std::size_t blocks) {
    Tally tally{.total = taken_, .stop = blocks, .done = false};
    for (Block& block : blocks_) block.take = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
      Block& block = blocks_[b];
      if (limited() && tally.total == count_) {
        tally.done = true;  // The text after the last value is never read.
        break;
      }
      if (block.count == kIrregularBlock) {
        tally.stop = b;
        break;
      }
      std::size_t take = block.count;
      if (rules_.counted && take > count_ - tally.total) {
        if (rules_.strict) {
          tally.stop = b;  // Text after the last value: readValues says what.
          break;
        }
        take = count_ - tally.total;
      }
      if (!rules_.counted && tally.total + take > static_cast<std::size_t>(kMaxCount)) {
        tally.stop = b;
        break;
      }
      block.take = take;
      block.at = tally.total;
      if (take > 0) tally.last = b;
      tally.total += take;
    }
    tally.done = tally.done || (limited() && tally.total == count_);
    return tally;
  }

  // Where in the input the list's last value ends, the window's blocks having completed it; the
  // window's part began at from.
  [[nodiscard]] std::uint64_t lastValueEnd(const Tally& tally, std::size_t from) const {
    if (tally.last == kNoBlock) return windowStart_ + from;
    const Block& block = blocks_[tally.last];
    const char* const bytes = windows_.bytes();
    return windowStart_ + block.begin +
           endOfItems(bytes + block.begin, bytes + block.end, block.take);
  }

  // Goes on to the next window, which the carried item starts: the one read ahead, or this one
  // with the carried item moved to its start and read on.
  void nextWindow(std::size_t cut) {
    windowStart_ += cut;
    windows_.next(cut, InputWindows::readLimit(0, rest(taken_)));
  }

  // Cuts [from, cut) of the current window into blocks that each begin just after whitespace;
  // returns how many.
  std::size_t split(std::size_t from, std::size_t cut) {
    std::size_t room = 0;
    return windows_.split(from, cut, minBlock_, blocks_.size(),
                          [&](std::size_t b, std::size_t begin, std::size_t end) {
                            blocks_[b].begin = begin;
                            blocks_[b].end = end;
                            blocks_[b].values = scanned_.get() + room;
                            room += (end - begin + 1) / 2;
                          });
  }

  // Grows the counted list to hold at least upTo values, mapping the new pages on the crew (one
  // thread alone would take their faults one at a time).
  void makeRoom(std::size_t upTo) {
    const std::size_t size = values_.size();
    if (upTo <= size) return;
    const std::size_t grown = std::min(count_, std::max(upTo, size + kRoomStepValues));
    prefaultInParallel(values_.data() + size, (grown - size) * sizeof(std::int32_t), *crew_);
    values_.resize(grown);
  }

  // Copies the first `blocks` blocks' values into the list, total values in all.
  void store(std::size_t blocks, std::size_t total) {
    if (rules_.counted) {
      makeRoom(total);
    } else {
      reserveChunks(total);
    }
    crew_->forEachPart(blocks, [&](std::size_t b, int /*worker*/) {
      const Block& block = blocks_[b];
      if (block.take == 0) return;
      if (rules_.counted) {
        std::copy_n(block.values, block.take, values_.data() + block.at);
      } else {
        chunks_.put(block.at, block.values, block.take);
      }
    });
    taken_ = total;
  }

  // A list without a count grows as it is read, so the crew could not leave room for it: when
  // the helpers' stacks hold memory that it needs, the reading goes on without them.
  void reserveChunks(std::size_t total) {
    try {
      chunks_.reserve(total);
      return;
    } catch (const std::bad_alloc&) {
      if (!ownCrew_ || crew_->threads() == 1) throw;
    }
    crew_ = &ownCrew_.emplace(1);
    chunks_.reserve(total);
  }

  std::vector<std::int32_t> finish() {
    // With a count, the values that the input did not reach are 0.
    if (rules_.counted) {
      values_.resize(count_);
      return std::move(values_);
    }
    // Copied out of the chunks as one thread copies its own: with nothing else held (not even
    // the helpers' stacks), and in the same words when memory cannot hold the list.
    windows_.release();
    scanned_.reset();
    crew_ = nullptr;
    ownCrew_.reset();
    try {
      std::vector<std::int32_t> values(taken_);
      chunks_.copyTo(values.data(), taken_);
      return values;
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(taken_);
    }
  }

  // The input as readValues must see it to go on from the current window's byte at, with taken
  // values before it. When the next window has been read ahead, its bytes (the carried item from
  // cut on, and more) follow the current window's up to cut. Before the count is taken nothing is
  // replayed: the input is read from its start.
  [[nodiscard]] Replay replayFrom(std::size_t at, std::size_t taken, std::size_t cut) const {
    return windows_.replay(countTaken_ ? std::to_string(count_) + " " : "", taken, at, cut);
  }

  // readValues reads on from the current window's byte at, with taken values before it.
  std::vector<std::int32_t> handOver(std::size_t at, std::size_t taken,
                                     std::size_t cut = std::string_view::npos) {
    std::uint64_t replayed = 0;
    std::vector<std::int32_t> values = readValues(replayFrom(at, taken, cut), rules_, &replayed);
    consumed_ = inputAt(at, taken, replayed);
    if (rules_.counted) {
      std::copy_n(values_.begin(), taken, values.begin());
    } else {
      chunks_.copyTo(values.data(), taken);
    }
    return values;
  }

  // Where in the input a replay from the current window's byte at, with taken values before it,
  // is after its first `replayed` bytes: the count and the stand-ins are not the input's own.
  [[nodiscard]] std::uint64_t inputAt(std::size_t at, std::size_t taken,
                                      std::uint64_t replayed) const {
    const std::uint64_t head =
        (countTaken_ ? std::to_string(count_).size() + 1 : 0) + 2 * std::uint64_t{taken};
    return windowStart_ + at + (replayed > head ? replayed - head : 0);
  }

  // readValues reads all of the input, from its start.
  std::vector<std::int32_t> handOverAll() {
    countTaken_ = false;
    return handOver(0, 0);
  }

  // As handOverAll, on this thread. Meanwhile, when the count is long enough, other threads map
  // the list's pages, which this one would otherwise fault in one at a time as it fills them.
  std::vector<std::int32_t> readOnThisThread() {
    if (!rules_.counted || count_ < kMinMappedValues || threads_ < 2) return handOverAll();
    countTaken_ = false;
    try {
      values_.reserve(count_);
    } catch (const std::bad_alloc&) {
      return handOverAll();  // readValues says so, in its words.
    }
    adviseHugePages(values_.data(), count_ * sizeof(std::int32_t), threads_);
    {
      const PrefaultInBackground mapping(values_.data(), count_ * sizeof(std::int32_t),
                                         std::min(threads_ - 1, kMostMappingThreads));
      readValuesInto(replayFrom(0, 0, std::string_view::npos), rules_, values_, &consumed_);
    }
    return std::move(values_);
  }

  // Ordered by size, so that the object has no holes.
  Crew* crew_;
  // The window being scanned, and the next one, read ahead while it is.
  InputWindows windows_;
  const std::size_t minBlock_;
  std::vector<Block> blocks_;
  // The blocks' values, one array for all (its pages are touched only as far as values reach):
  // a block of b bytes holds at most (b + 1) / 2 of them.
  std::unique_ptr<std::int32_t[]> scanned_;
  std::optional<Crew> ownCrew_;
  std::vector<std::int32_t> values_;
  Chunks chunks_;
  std::size_t count_ = 0;
  std::size_t taken_ = 0;
  std::uint64_t windowStart_ = 0;  // where in the input the current window begins
  std::uint64_t consumed_ = 0;
  const int threads_;
  const ReadRules rules_;
  bool countTaken_ = false;
};

}  // namespace

std::vector<std::int32_t> readValuesInParallel(const BlockReader& read, ReadRules rules, Crew& crew,
                                               std::uint64_t* consumed) {
  return readValuesInParallel(read, rules, crew, kWindowBytes, consumed);
}

std::vector<std::int32_t> readValuesOnThreads(const BlockReader& read, ReadRules rules, int threads,
                                              std::uint64_t* consumed) {
  if (threads <= 1) return readValues(read, rules, consumed);
  ParallelReader reader(read, rules, nullptr, threads, kWindowBytes);
  std::vector<std::int32_t> values = reader.read();
  if (consumed != nullptr) *consumed = reader.consumed();
  return values;
}

std::vector<std::int32_t> readValuesInParallel(const BlockReader& read, ReadRules rules, Crew& crew,
                                               std::size_t windowBytes, std::uint64_t* consumed) {
  assert(windowBytes >= 2);
  ParallelReader reader(read, rules, &crew, crew.threads(), windowBytes);
  std::vector<std::int32_t> values = reader.read();
  if (consumed != nullptr) *consumed = reader.consumed();
  return values;
}

}  // namespace catorder
