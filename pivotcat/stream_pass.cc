#include "pivotcat/stream_pass.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/failure.h"
#include "core/io/fd_io.h"
#include "core/io/input_files.h"
#include "core/io/input_text.h"
#include "core/io/input_windows.h"
#include "core/io/list_reader.h"
#include "core/io/parallel_reader.h"
#include "core/io/plain_items.h"
#include "core/number_list.h"
#include "core/order/written_order.h"
#include "core/sort/counting_sort.h"
#include "core/sort/radix_sort.h"
#include "core/threads/crew.h"
#include "core/threads/prefault.h"
#include "core/threads/thread_count.h"
#include "pivotcat/arrange.h"
#include "pivotcat/bucket_blocks.h"
#include "pivotcat/bucket_writer.h"
#include "pivotcat/pass_rules.h"
#include "pivotcat/stream_counts.h"

namespace catorder {
namespace {

// As the threaded reader's windows: few, so that the threads seldom wait for each other, and
// small beside the list.
constexpr std::size_t kWindowBytes = std::size_t{2} << 20;
// A block is worth a thread from this size on.
constexpr std::size_t kMinBlockBytes = std::size_t{64} << 10;
// More blocks than threads, so that a thread that the system keeps waiting holds up only a
// small part of a window: the others take the rest.
constexpr std::size_t kBlocksPerThread = 4;
// Buckets copied out at a time, where the list goes on as a whole.
constexpr std::size_t kBucketsAPart = 64;
// The first window's values that judge whether the list bunches: every so many, at least so
// many.
constexpr std::size_t kSampleStep = 16;
constexpr std::size_t kNoLimit = InputWindows::kNoLimit;

// Whether the input is read once: standard input alone, or a sole FILE, that is a pipe, a FIFO
// or a socket. Looked at without opening it, so that nothing is read when it is not.
bool readOnce(const std::vector<std::string>& files) {
  struct stat status {};
  if (files.empty() || (files.size() == 1 && files[0] == "-")) {
    if (::fstat(STDIN_FILENO, &status) != 0) return false;
  } else if (files.size() != 1 || ::stat(files[0].c_str(), &status) != 0) {
    return false;
  }
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

class StreamPass {
 public:
  StreamPass(const Options& options, int threads, StreamSizes sizes)
      : options_(options),
        rules_(listRules(options)),
        input_(options.files, true),
        read_([this](char* buf, std::size_t size) { return input_.read(buf, size); }),
        windows_(read_, sizes.windowBytes != 0 ? sizes.windowBytes : kWindowBytes),
        minBlock_(std::max<std::size_t>(1, std::min(kMinBlockBytes, windows_.capacity() / 16))),
        minValues_(sizes.minValues != 0 ? sizes.minValues : kMinOnePassValues),
        threads_(threads) {}

  void run() {
    std::size_t from = 0;
    if (!readStart(from) || count_ < minValues_ || !prepare(from)) return readAsUsual();
    for (bool first = true;; first = false) {
      const std::size_t cut = windows_.cut(from);
      if (cut == InputWindows::kNoCut) {
        addBlocks(pendingBlocks_, pending_);
        return handOver(from, cut);
      }
      // A failed read leaves the window without its end: what it holds is scanned, and
      // readValues meets the failure where one thread would, when it reads on.
      const bool atEnd = windows_.ended() && !windows_.failed();
      const std::size_t blocks = split(from, cut);
      scanBlocks(from, cut, blocks);
      const Tally tally = tallyBlocks(blocks);
      if (first) {
        startCounting(tally.added);
        // The pipe sets the adds' pace, with time to spare for the buckets' fresh pages.
        if (!counts_) buckets_->mapAhead();
      }
      for (std::size_t b = 0; b < tally.added; ++b) taken_ += blocks_[b].take;
      // The window's values are added with the next window's scan, unless it is the last.
      if (tally.stop != blocks || tally.done || windows_.failed() || atEnd) {
        addBlocks(blocks_, tally.added);
      }
      if (tally.stop != blocks) return handOver(blocks_[tally.stop].begin, cut);
      if (tally.done) return finish();
      if (windows_.failed()) return handOver(cut, cut);
      if (atEnd) return taken_ == count_ ? finish() : handOver(windows_.size(), cut);
      pending_ = blocks;
      std::swap(blocks_, pendingBlocks_);
      std::swap(scanned_, pendingScanned_);
      windows_.next(cut, InputWindows::readLimit(0, rest(taken_)));
      from = 0;
    }
  }

 private:
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t count = 0;  // its plain values from begin on, up to anything else
    std::size_t take = 0;
    bool plain = false;              // all of it is plain values
    std::int32_t* values = nullptr;  // in scanned_, room for (end - begin + 1) / 2
  };

  // The blocks of a window to add, the first one that readValues must read from (the number of
  // blocks when there is none), and whether the list is complete.
  struct Tally {
    std::size_t added = 0;
    std::size_t stop = 0;
    bool done = false;
  };

  // With a count and no --strict, one thread reads no further than the last value: so neither
  // does this pass.
  [[nodiscard]] bool limited() const { return !rules_.read.strict; }

  // The values that the list still needs after taken ones, where its reading is limited().
  [[nodiscard]] std::size_t rest(std::size_t taken) const {
    if (!limited()) return kNoLimit;
    return count_ > taken ? count_ - taken : 0;
  }

  // Reads the count from the start of the input: a short first read, then one more block at a
  // time while the count goes on. false when it is not plain.
  bool readStart(std::size_t& from) {
    std::uint64_t count = 0;
    if (windows_.readCount(from, count) != PlainCount::kTaken) return false;
    count_ = static_cast<std::size_t>(count);
    return true;
  }

  // Makes the crew, the buckets and the second window, and reads the first window on from
  // from. false, with nothing more read, when the memory or the threads are not there.
  bool prepare(std::size_t from) {
    try {
      const std::size_t capacity = windows_.capacity();
      crew_.emplace(threads_, count_ * sizeof(std::int32_t) + 3 * capacity);
      if (crew_->threads() < 2) {
        crew_.reset();
        return false;
      }
      const auto lanes = static_cast<std::size_t>(crew_->threads());
      // A lane for each thread, which takes any share of the values: no homes.
      buckets_ = std::make_unique<BucketBlocks>(topDigitFor(count_), lanes, count_, false);
      windows_.makeNext();
      const std::size_t blocks = kBlocksPerThread * lanes;
      scanned_ = std::make_unique_for_overwrite<std::int32_t[]>((capacity + blocks) / 2 + 1);
      pendingScanned_ = std::make_unique_for_overwrite<std::int32_t[]>((capacity + blocks) / 2 + 1);
      blocks_.resize(blocks);
      pendingBlocks_.resize(blocks);
    } catch (const std::bad_alloc&) {
      buckets_.reset();
      crew_.reset();
      return false;
    }
    windows_.prefault(*crew_);
    windows_.readOn(InputWindows::readLimit(from, rest(0)));
    return true;
  }

  // Cuts [from, cut) into blocks that each begin just after whitespace; returns how many.
  std::size_t split(std::size_t from, std::size_t cut) {
    std::size_t room = 0;
    return windows_.split(from, cut, minBlock_, blocks_.size(),
                          [&](std::size_t b, std::size_t begin, std::size_t end) {
                            blocks_[b] = {
                                .begin = begin, .end = end, .values = scanned_.get() + room};
                            room += (end - begin + 1) / 2;
                          });
  }

  // Scans the blocks of [from, cut) on the crew and adds the previous window's blocks, while
  // one thread reads the next window after the carried item (the bytes from cut on); but not
  // when this window may hold the count's last value, so that the input is not read much
  // further than one thread would. One wait for all the threads a window.
  void scanBlocks(std::size_t from, std::size_t cut, std::size_t blocks) {
    const char* const bytes = windows_.bytes();
    const std::optional<std::size_t> ahead = windows_.carryAhead(from, cut, rest(taken_));
    const std::size_t first = ahead ? 1 : 0;
    crew_->forEachPart(first + pending_ + blocks, [&](std::size_t part, int worker) {
      if (part < first) {
        windows_.readAhead(*ahead);
        return;
      }
      if (part < first + pending_) {
        drop(static_cast<std::size_t>(worker), pendingBlocks_[part - first]);
        return;
      }
      Block& block = blocks_[part - first - pending_];
      const char* stop = nullptr;
      block.count = scanPlainItems(bytes + block.begin, bytes + block.end, block.values, &stop);
      block.plain = stop == bytes + block.end;
    });
    pending_ = 0;
  }

  // Goes through the window's blocks in order: what each gives to the list, up to the count or
  // to the first block that readValues must read.
  Tally tallyBlocks(std::size_t blocks) {
    Tally tally{.stop = blocks};
    std::size_t total = taken_;
    for (std::size_t b = 0; b < blocks; ++b) {
      Block& block = blocks_[b];
      const std::size_t rest = count_ - total;
      if (limited() && block.count >= rest) {
        block.take = rest;
        tally.added = b + 1;
        tally.done = true;
        return tally;
      }
      // A strict count's text after the values, or anything but plain values: readValues's.
      if (!block.plain || block.count > rest) {
        tally.stop = b;
        tally.added = b;
        return tally;
      }
      block.take = block.count;
      total += block.count;
    }
    tally.added = blocks;
    return tally;
  }

  // Counts the list rather than dropping it into buckets when the first window's values, a
  // sample of them, lie within a narrow span: a list of a few values many times over would
  // make a few buckets, too large for the cache.
  void startCounting(std::size_t blocks) {
    std::vector<std::int32_t> sample;
    for (std::size_t b = 0; b < blocks; ++b) {
      for (std::size_t i = 0; i < blocks_[b].take; i += kSampleStep) {
        sample.push_back(blocks_[b].values[i]);
      }
    }
    if (!samplePromisesANarrowSpan(sample, count_)) return;
    try {
      counts_.emplace(sample, static_cast<std::size_t>(crew_->threads()));
    } catch (const std::bad_alloc&) {
      counts_.reset();
    }
  }

  // Drops a block's values into the lane: counted, or into the buckets.
  void drop(std::size_t lane, const Block& block) {
    if (counts_) {
      counts_->drop(lane, block.values, block.take, *buckets_);
    } else {
      buckets_->add(lane, block.values, block.take);
    }
  }

  // Drops the first `size` blocks' values into the buckets, each into the lane of the thread
  // that takes it (the order of the list does not show without a separator), so that a lane's
  // blocks stay in its thread's cache.
  void addBlocks(const std::vector<Block>& blocks, std::size_t size) {
    crew_->forEachPart(size, [&](std::size_t b, int worker) {
      drop(static_cast<std::size_t>(worker), blocks[b]);
    });
  }

  void releaseWindows() {
    windows_.release();
    scanned_.reset();
    pendingScanned_.reset();
  }

  // The list is complete: its counts or its buckets sorted and written, or where a bucket is
  // too large for the cache, the list sorted as a whole.
  void finish() {
    assert(buckets_->complete());
    buckets_->stopMapping();
    releaseWindows();
    // As the usual way names a lack of memory past reading.
    try {
      if (counts_ && !counts_->spilled()) {
        enlargePipe(STDOUT_FILENO);
        counts_->write(STDOUT_FILENO, taken_, rules_.write, *crew_);
        return;
      }
      if (counts_) {
        counts_->spill(*buckets_, *crew_);
        counts_.reset();
      }
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(count_);
    }
    std::vector<std::size_t> sizes = buckets_->sizes();
    if (*std::max_element(sizes.begin(), sizes.end()) > radix_sort_detail::kBufferKeys) {
      return sortAsUsual();
    }
    std::optional<BucketWriter> writer;
    try {
      // As every writer of the list: a pipe takes the text in fewer, larger writes, and the
      // writer sizes its parts by the pipe.
      enlargePipe(STDOUT_FILENO);
      writer.emplace(*buckets_, std::move(sizes), STDOUT_FILENO, rules_.write, *crew_);
    } catch (const std::bad_alloc&) {
      return sortAsUsual();
    }
    writer->write();
  }

  void sortAsUsual() {
    std::vector<std::int32_t> values;
    try {
      values.resize(count_);
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(count_);
    }
    putTaken(values);
    arrangeAndWrite(std::move(values));
  }

  // Copies the values taken into the list's first places, bucket by bucket (without a
  // separator, the order of the list does not show in what is written), and lets the buckets
  // and the crew go.
  void putTaken(std::vector<std::int32_t>& values) {
    try {
      copyTaken(values);
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(values.size());
    }
    counts_.reset();
    buckets_.reset();
    crew_.reset();
  }

  void copyTaken(std::vector<std::int32_t>& values) {
    const std::vector<std::size_t> sizes = buckets_->sizes();
    std::vector<std::size_t> at(sizes.size() + 1, 0);
    for (std::size_t b = 0; b < sizes.size(); ++b) at[b + 1] = at[b] + sizes[b];
    const std::size_t parts = (sizes.size() + kBucketsAPart - 1) / kBucketsAPart;
    crew_->forEachPart(parts, [&](std::size_t part, int /*worker*/) {
      const std::size_t last = std::min(sizes.size(), (part + 1) * kBucketsAPart);
      for (std::size_t b = part * kBucketsAPart; b < last; ++b) {
        static_cast<void>(buckets_->valuesOf(b, values.data() + at[b]));
      }
    });
    if (counts_) static_cast<void>(counts_->expand(values.data() + at.back()));
  }

  // As the program's usual way goes on from a list it has read.
  void arrangeAndWrite(std::vector<std::int32_t> values) {
    n = static_cast<std::int32_t>(values.size());
    d = std::move(values);
    try {
      arrangeList(d, true, threads_);
      writeList(options_);
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(d.size());
    }
  }

  // The usual way from the input's start, after a replay of what the first window holds.
  void readAsUsual() {
    crew_.reset();
    buckets_.reset();
    Replay replay = windows_.replay("", 0, 0, std::string_view::npos);
    const BlockReader read = [&replay](char* buf, std::size_t size) { return replay(buf, size); };
    std::vector<std::int32_t> values = readValuesOnThreads(read, rules_.read, threads_);
    releaseWindows();
    arrangeAndWrite(std::move(values));
  }

  // readValues reads on from the current window's byte at, after the count and stand-ins for
  // the values taken; when the next window has been read ahead, its bytes follow this one's up
  // to cut.
  void handOver(std::size_t at, std::size_t cut) {
    buckets_->stopMapping();
    Replay replay = windows_.replay(std::to_string(count_) + " ", taken_, at, cut);
    const BlockReader read = [&replay](char* buf, std::size_t size) { return replay(buf, size); };
    std::vector<std::int32_t> values = readValues(read, rules_.read);
    releaseWindows();
    putTaken(values);
    arrangeAndWrite(std::move(values));
  }

  // Ordered by size, so that the object has no holes.
  const Options& options_;
  const ListRules rules_;
  InputFiles input_;
  const BlockReader read_;
  InputWindows windows_;
  const std::size_t minBlock_;
  const std::size_t minValues_;
  std::unique_ptr<std::int32_t[]> scanned_;
  std::vector<Block> blocks_;
  // The previous window's blocks, tallied, and how many of them are still to be added.
  std::unique_ptr<std::int32_t[]> pendingScanned_;
  std::vector<Block> pendingBlocks_;
  std::size_t pending_ = 0;
  std::optional<Crew> crew_;
  std::unique_ptr<BucketBlocks> buckets_;
  std::optional<StreamCounts> counts_;
  std::size_t count_ = 0;
  std::size_t taken_ = 0;
  const int threads_;
};

}  // namespace

bool arrangeStreamInOnePass(const Options& options, StreamSizes sizes) {
  const int threads = threadCount(options.threads);
  if (threads < 2 || options.narrow || options.noCount || !options.separator.empty()) return false;
  if (!readOnce(options.files)) return false;
  StreamPass(options, threads, sizes).run();
  return true;
}

}  // namespace catorder
