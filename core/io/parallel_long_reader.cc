// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_long_reader.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "core/io/digit_words.h"
#include "core/io/input_text.h"
#include "core/io/long_reader.h"
#include "core/io/plain_items.h"
#include "core/threads/prefault.h"

namespace catorder {
namespace {

// Enough for the count, which alone tells whether the threads will pay.
constexpr std::size_t kCountReadBytes = std::size_t{4} << 10;
constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;
// Blocks of this size keep every thread busy on the long lists that threads are for.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
// How far ahead of the reads the buffer's pages are mapped: the pages mapped past the input's
// end count in the run's peak until the buffer is trimmed, and 32 MiB took the list past its
// input plus 16 bytes a value plus 16 MiB (10^7 values of 1 to 40 digits: 373 MiB against 366).
constexpr std::size_t kMapAheadBytes = std::size_t{8} << 20;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// What a block's scan found: its plain items, up to the first that is not (irregular).
struct BlockScan {
  std::size_t items = 0;
  bool irregular = false;
};

// Scans up to most items of [at, end) of base, each a sign and digits followed by whitespace or
// the end, and hands each to place(offset, length, negative), its digits without leading zeros.
template <class Place>
BlockScan scanItems(const char* base, std::size_t at, std::size_t end, std::size_t most,
                    const Place& place) {
  BlockScan scan;
  while (scan.items < most) {
    while (at != end && isSpace(base[at])) ++at;
    if (at == end) return scan;
    const bool negative = base[at] == '-';
    if (negative || base[at] == '+') ++at;
    const std::size_t digits = at;
    while (at != end && base[at] == '0') ++at;
    const std::size_t significant = at;
    // 32 bytes at a time while they lie within the block, which ends just after whitespace
    // unless it ends the input; the last few bytes one at a time.
    while (end - at >= kDigitRunBytes) {
      const int run = digitRun(base + at);
      at += static_cast<std::size_t>(run);
      if (run < static_cast<int>(kDigitRunBytes)) break;
    }
    while (at != end && isDigit(base[at])) ++at;
    if (at == digits || (at != end && !isSpace(base[at])) || at - significant > kMaxLongDigits) {
      scan.irregular = true;
      return scan;
    }
    place(significant, at - significant, negative);
    ++scan.items;
  }
  return scan;
}

struct Block {
  std::size_t begin = 0;
  std::size_t end = 0;
  BlockScan scan;
  std::size_t at = 0;    // the index of its first value in the list
  std::size_t take = 0;  // how many of its items the list takes
};

class ParallelLongReader {
 public:
  ParallelLongReader(const BlockReader& read, ReadRules rules, Crew* crew, int threads,
                     std::size_t minValues, std::size_t blockBytes,
                     const CrewBlockReader* readOnCrew = nullptr)
      : read_(read),
        readOnCrew_(readOnCrew),
        rules_(rules),
        crew_(crew),
        threads_(threads),
        minValues_(minValues),
        blockBytes_(blockBytes) {}

  ParallelLongReader(const ParallelLongReader&) = delete;
  ParallelLongReader& operator=(const ParallelLongReader&) = delete;
  ~ParallelLongReader() {
    std::free(buffer_);
    std::free(values_);
  }

  // The list, and in consumed how many bytes of the input it took (as readLongValues says).
  LongList read(std::uint64_t& consumed) {
    consumed_ = &consumed;
    buffer_ = static_cast<char*>(std::malloc(kFirstCapacity));
    if (buffer_ == nullptr) return readLongValues(read_, rules_, consumed_);
    capacity_ = kFirstCapacity;
    buffer_[0] = '0';  // the digit of every 0
    size_ = 1;
    if (!start()) return handOver();
    scanned_ = from_;
    if (crew_ == nullptr) crew_ = &ownCrew_.emplace(threads_);
    for (;;) {
      const Status status = scanOn();
      if (status == Status::kIrregular) return handOver();
      if (status == Status::kEnough) break;
      if (failure_ || outOfMemory_) return handOver();
      if (ended_) {
        if (rules_.counted && rules_.strict && taken_ < count_) return handOver();
        break;
      }
      fill(nextLimit());
    }
    return place();
  }

 private:
  enum class Status { kEnough, kIrregular, kMore };

  [[nodiscard]] bool limited() const { return rules_.counted && !rules_.strict; }

  // Reads until the buffer holds limit bytes or the input ends; a failed read, or a buffer
  // that cannot grow, ends the reading and is kept for readLongValues to meet where it would.
  void fill(std::size_t limit) {
    try {
      while (!ended_ && size_ < limit) {
        if (size_ == capacity_ && !grow()) return;
        std::size_t want = limit == kNoLimit ? capacity_ - size_
                                             : std::min(capacity_ - size_,
                                                        std::max(limit - size_, kReadBlockSize));
        std::size_t got = 0;
        if (readOnCrew_ != nullptr && crew_ != nullptr) {
          // The crew's threads read the parts, each taking its own pages' faults.
          got = (*readOnCrew_)(buffer_ + size_, want, *crew_);
        } else {
          mapAhead();
          // No further than the pages mapped ahead: past them the read would take each page's
          // fault in turn on this thread, which the crew takes at once for the next pages.
          if (mapped_ > size_) want = std::min(want, mapped_ - size_);
          got = read_(buffer_ + size_, want);
        }
        ended_ = got == 0;
        size_ += got;
      }
    } catch (...) {
      failure_ = std::current_exception();
      ended_ = true;
    }
  }

  // With the crew at hand, has it map the buffer's pages a little ahead of the reads, which would
  // otherwise take their page faults one at a time on this thread. Never far ahead: the pages
  // mapped stay in the list.
  void mapAhead() {
    if (crew_ == nullptr || mapped_ >= size_ + kMapAheadBytes / 2) return;
    const std::size_t end = std::min(capacity_, size_ + kMapAheadBytes);
    if (end <= mapped_) return;
    const std::size_t from = std::max(mapped_, size_);
    prefaultInParallel(buffer_ + from, end - from, *crew_);
    mapped_ = end;
  }

  bool grow() {
    const std::size_t capacity = capacity_ + capacity_ / 2;
    void* const larger = std::realloc(buffer_, capacity);
    if (larger == nullptr) {
      outOfMemory_ = true;
      return false;
    }
    buffer_ = static_cast<char*>(larger);
    capacity_ = capacity;
    return true;
  }

  // Reads the start: a plain count, long enough to pay, or without a count, more input than a
  // short list has. False when readLongValues is to read it all.
  bool start() {
    if (!rules_.counted) {
      fill(1 + 2 * minValues_);
      from_ = 1;
      return !ended_ || failure_ != nullptr;
    }
    fill(1 + kCountReadBytes);
    for (;;) {
      const CountRead count = takeCount();
      if (count == CountRead::kTaken) return count_ >= minValues_;
      if (count == CountRead::kNotPlain || ended_) return false;
      fill(size_ + kReadBlockSize);
    }
  }

  enum class CountRead { kTaken, kUnfinished, kNotPlain };

  // A count of digits then whitespace, no more than kMaxCount.
  CountRead takeCount() {
    std::size_t at = 1;
    std::uint64_t count = 0;
    const PlainCount read = takePlainCount(buffer_, size_, at, count);
    if (read != PlainCount::kTaken) {
      return read == PlainCount::kUnfinished ? CountRead::kUnfinished : CountRead::kNotPlain;
    }
    count_ = count;
    from_ = at;
    return CountRead::kTaken;
  }

  // With a count and no strict rule, how far to read for the values still missing: two bytes
  // each at the least, and about as many as the values so far took.
  [[nodiscard]] std::size_t nextLimit() const {
    if (!limited()) return kNoLimit;
    const std::size_t missing = count_ - taken_;
    const std::size_t perValue =
        taken_ == 0 ? 2 : std::max<std::size_t>(2, (scanned_ - from_) / taken_);
    return size_ + missing * perValue + missing * perValue / 8 + kReadBlockSize;
  }

  // Cuts the bytes not yet scanned into blocks up to their last whitespace (or the end of the
  // input), scans them on the crew, and takes their items in order, as far as the list goes.
  Status scanOn() {
    std::size_t cut = size_;
    if (!ended_ || failure_) {
      while (cut > scanned_ && !isSpace(buffer_[cut - 1])) --cut;
      // One item longer than any value can be, or a read failed in it: readLongValues's business.
      if (size_ - cut > 2 * kMaxLongDigits + 2) return Status::kIrregular;
    }
    const std::size_t first = blocks_.size();
    for (std::size_t begin = scanned_; begin < cut;) {
      std::size_t end = std::min(cut, begin + blockBytes_);
      while (end < cut && !isSpace(buffer_[end - 1])) ++end;
      blocks_.push_back({.begin = begin, .end = end, .scan = {}, .at = 0, .take = 0});
      begin = end;
    }
    scanned_ = cut;
    crew_->forEachPart(blocks_.size() - first, [&](std::size_t part, int /*worker*/) {
      Block& block = blocks_[first + part];
      block.scan = scanItems(buffer_, block.begin, block.end, kNoLimit,
                             [](std::size_t, std::size_t, bool) {});
    });
    for (std::size_t b = first; b < blocks_.size(); ++b) {
      Block& block = blocks_[b];
      block.at = taken_;
      if (limited() && block.scan.items >= count_ - taken_) {
        block.take = count_ - taken_;
        taken_ = count_;
        blocks_.resize(b + 1);
        return Status::kEnough;
      }
      if (block.scan.irregular) return Status::kIrregular;
      block.take = block.scan.items;
      taken_ += block.take;
      if (rules_.counted && taken_ > count_) return Status::kIrregular;  // trailing text
      if (!rules_.counted && taken_ > static_cast<std::size_t>(kMaxCount))
        return Status::kIrregular;
    }
    return Status::kMore;
  }

  // Places the blocks' values in the list on the crew, and hands the buffers to it.
  LongList place() {
    const std::size_t size = rules_.counted ? count_ : taken_;
    if (size > 0) {
      values_ = static_cast<LongValue*>(std::malloc(size * sizeof(LongValue)));
      if (values_ == nullptr) return handOver();
    }
    crew_->forEachPart(blocks_.size(), [&](std::size_t part, int /*worker*/) {
      const Block& block = blocks_[part];
      LongValue* out = values_ + block.at;
      scanItems(buffer_, block.begin, block.end, block.take,
                [&](std::size_t offset, std::size_t length, bool negative) {
                  // The key's loads past the digits stay within the text read.
                  *out++ = length != 0 && offset + kPaddedKeyBytes <= size_
                               ? LongList::placePaddedValue(buffer_, offset, length, negative)
                               : LongList::placeValue(buffer_, offset, length, negative);
                });
    });
    for (std::size_t i = taken_; i < size; ++i)
      values_[i] = LongList::placeValue(buffer_, 0, 0, false);
    *consumed_ = listEnd();
    // The pages mapped ahead past the input's end go back to the system.
    if (void* const trimmed = std::realloc(buffer_, size_); trimmed != nullptr) {
      buffer_ = static_cast<char*>(trimmed);
    }
    LongList list = LongList::adopt(buffer_, size_, values_, size);
    buffer_ = nullptr;
    values_ = nullptr;
    return list;
  }

  // Where the list ends in the input (the buffer holds it from its second byte on): with a count
  // and no strict rule, just after the last value that the list takes, else all that was read.
  [[nodiscard]] std::uint64_t listEnd() const {
    if (!limited() || taken_ < count_ || blocks_.empty()) return size_ - 1;
    const Block& last = blocks_.back();
    return last.begin + endOfItems(buffer_ + last.begin, buffer_ + last.end, last.take) - 1;
  }

  // readLongValues reads the whole input: the bytes held, then the rest.
  LongList handOver() {
    std::free(values_);
    values_ = nullptr;
    std::size_t at = 1;
    const BlockReader replay = [this, &at](char* buf, std::size_t size) -> std::size_t {
      if (at < size_) {
        const std::size_t n = std::min(size, size_ - at);
        std::memcpy(buf, buffer_ + at, n);
        at += n;
        return n;
      }
      if (failure_) std::rethrow_exception(failure_);
      return ended_ ? 0 : read_(buf, size);
    };
    return readLongValues(replay, rules_, consumed_);
  }

  const BlockReader& read_;
  const CrewBlockReader* readOnCrew_;
  const ReadRules rules_;
  Crew* crew_;
  std::optional<Crew> ownCrew_;
  const int threads_;
  const std::size_t minValues_;
  const std::size_t blockBytes_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;   // the pages below are mapped
  std::size_t from_ = 0;     // where the values begin
  std::size_t scanned_ = 0;  // the blocks end here
  std::size_t count_ = 0;
  std::size_t taken_ = 0;
  std::vector<Block> blocks_;
  LongValue* values_ = nullptr;
  std::uint64_t* consumed_ = nullptr;
  std::exception_ptr failure_;
  bool ended_ = false;
  bool outOfMemory_ = false;
};

}  // namespace

LongList readLongValuesInParallel(const BlockReader& read, ReadRules rules, Crew& crew,
                                  std::size_t minValues, std::size_t blockBytes,
                                  std::uint64_t* consumed) {
  assert(blockBytes >= 1);
  std::uint64_t taken = 0;
  LongList list =
      ParallelLongReader(read, rules, &crew, crew.threads(), minValues, blockBytes).read(taken);
  if (consumed != nullptr) *consumed = taken;
  return list;
}

LongList readLongValuesOnThreads(const BlockReader& read, ReadRules rules, int threads,
                                 std::uint64_t* consumed, const CrewBlockReader* readOnCrew) {
  if (threads <= 1) return readLongValues(read, rules, consumed);
  std::uint64_t taken = 0;
  LongList list = ParallelLongReader(read, rules, nullptr, threads, kMinParallelLongReadValues,
                                     kBlockBytes, readOnCrew)
                      .read(taken);
  if (consumed != nullptr) *consumed = taken;
  return list;
}

}  // namespace catorder
