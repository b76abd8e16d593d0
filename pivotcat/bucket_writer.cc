#include "pivotcat/bucket_writer.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "core/io/fd_io.h"
#include "core/io/list_writer.h"
#include "core/io/output_text.h"
#include "core/io/parallel_writer.h"
#include "core/io/part_writes.h"
#include "core/io/pipe_pages.h"
#include "core/order/written_order.h"
#include "pivotcat/pass_rules.h"

namespace catorder {

// What a thread holds for its parts besides their text's buffers (which the writes hold): a room
// to sort a bucket in, and the values of a part.
struct BucketWriter::Worker {
  Worker(std::size_t largestBucket, std::size_t partValues)
      : room(std::max<std::size_t>(largestBucket, 1)),
        values(std::make_unique_for_overwrite<std::int32_t[]>(partValues)) {}
  radix_sort_detail::Room room;
  std::unique_ptr<std::int32_t[]> values;
};

namespace {

// The most threads that write into a pipe (see the constructor).
constexpr std::size_t kPipeWriters = 12;

// Into a pipe, a part's text, at its longest, fills a huge page
// (PartWrites::PipeBuffers::kOneHuge): at most this many values, unless a bucket alone holds more.
constexpr std::size_t kPipePartValues = (PipePages::kHugePageBytes - 1) / kLongestValueText;

// The values that part may hold into a pipe on `workers` threads. The threads start on their
// first parts together, and the reader waits for the first text: the first parts grow from a
// workers'th of a full one to a full one, so that the first is soon out, the others follow as the
// reader takes them, and the threads take their next parts in turn rather than all at once.
std::size_t pipePartValues(std::size_t part, std::size_t workers) {
  if (part >= workers) return kPipePartValues;
  return std::max(kValuesPerWritePart, kPipePartValues * (part + 1) / workers);
}

// Cuts the buckets into parts, each part's first bucket then the number of buckets: into a pipe
// as many buckets as pipePartValues, else at least kValuesPerWritePart values.
std::vector<std::size_t> cutIntoParts(const std::vector<std::size_t>& sizes, bool pipe,
                                      std::size_t workers) {
  std::vector<std::size_t> parts{0};
  std::size_t inPart = 0;
  for (std::size_t b = 0; b < sizes.size(); ++b) {
    if (pipe && inPart > 0 && inPart + sizes[b] > pipePartValues(parts.size() - 1, workers)) {
      parts.push_back(b);
      inPart = 0;
    }
    inPart += sizes[b];
    if ((!pipe && inPart >= kValuesPerWritePart) || b + 1 == sizes.size()) {
      parts.push_back(b + 1);
      inPart = 0;
    }
  }
  return parts;
}

}  // namespace

BucketWriter::BucketWriter(const BucketBlocks& blocks, std::vector<std::size_t> sizes, int fd,
                           const WriteRules& rules, Crew& crew)
    : blocks_(blocks), sizes_(std::move(sizes)), rules_(rules), crew_(crew) {
  std::size_t largest = 0;
  for (const std::size_t size : sizes_) largest = std::max(largest, size);
  const bool pipe = pipeSize(fd) > 0;
  // Into a pipe one thread's worth of processor time is left to the reader, which all the
  // writes wait for; that thread's buffer and values are saved too. More than kPipeWriters
  // threads wait on the one reader, with a huge page each: at 10^7 values of both signs 14 of
  // them took the peak to within 0.3 MiB of the list's 8 bytes a value plus 16 MiB, 12 to
  // 6.7 MiB below it, in the same time (1.04 and 1.10 of 14's at 10^7 and 10^8, within noise).
  const auto crewThreads = static_cast<std::size_t>(crew.threads());
  const std::size_t threadsAtMost =
      pipe ? std::clamp<std::size_t>(crewThreads - 1, 1, kPipeWriters) : crewThreads;
  parts_ = cutIntoParts(sizes_, pipe, threadsAtMost);
  std::size_t most = 0;
  for (std::size_t part = 0; part + 1 < parts_.size(); ++part) {
    std::size_t inPart = 0;
    for (std::size_t b = parts_[part]; b < parts_[part + 1]; ++b) inPart += sizes_[b];
    most = std::max(most, inPart);
  }
  const std::size_t count = parts_.size() - 1;
  const std::size_t threads = std::min(count, threadsAtMost);
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    workers_.emplace_back(largest, std::max<std::size_t>(most, 1));
  }
  writes_ = std::make_unique<PartWrites>(
      fd, count, std::max<std::size_t>(threads, 1), most * kLongestValueText + 1,
      pipe ? PartWrites::PipeBuffers::kOneHuge : PartWrites::PipeBuffers::kTwoSmall);
  work_ = [this, count](std::size_t part, int worker) {
    begun_.fetch_add(1);
    // Whatever stops a part stops the parts after it, which would otherwise wait for it.
    try {
      writePart(part, static_cast<std::size_t>(worker));
    } catch (...) {
      writes_->fail();
      throw;
    }
    // Every part begun: this thread is given none again.
    if (begun_.load() == count) writes_->done(static_cast<std::size_t>(worker));
  };
}

BucketWriter::~BucketWriter() = default;

std::size_t BucketWriter::sortPart(std::size_t part, Worker& worker) const {
  std::size_t at = 0;
  const radix_sort_detail::Room& room = worker.room;
  for (std::size_t b = parts_[part]; b < parts_[part + 1]; ++b) {
    if (b + 1 < sizes_.size()) blocks_.prefetch(b + 1);
    const std::size_t size = blocks_.keysOf(b, room.keys());
    sortBucketKeys(room, size);
    for (std::size_t i = 0; i < size; ++i) {
      worker.values[at + i] = valueOfWrittenOrderKey(room.keys()[i]);
    }
    at += size;
  }
  return at;
}

void BucketWriter::writePart(std::size_t part, std::size_t w) {
  // Sorted before the buffer is taken: a thread whose buffers' texts are still to go out sorts
  // meanwhile.
  const std::size_t size = sortPart(part, workers_[w]);
  const std::span<char> buffer = writes_->take(w);
  if (buffer.empty()) return;
  // One pointer, so that the hand-on fits std::function without an allocation.
  struct Out {
    PartWrites* writes;
    std::size_t part;
    std::size_t worker;
    bool stopped;
  } out{writes_.get(), part, w, false};
  TextBuffer text(buffer, [o = &out](std::string_view piece) {
    o->stopped = o->stopped || !o->writes->writeInTurn(o->part, o->worker, piece);
  });
  const std::size_t parts = parts_.size() - 1;
  char* const end = layOutValues(text, text.begin(),
                                 std::span<const std::int32_t>(workers_[w].values.get(), size),
                                 rules_, {.first = part == 0, .last = part + 1 == parts});
  if (!out.stopped) writes_->handIn(part, w, std::string_view(text.begin(), end));
}

void BucketWriter::write() {
  crew_.forEachPart(parts_.size() - 1, work_, static_cast<int>(workers_.size()));
}

}  // namespace catorder
