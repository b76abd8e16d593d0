// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/io/fd_io.h"
#include "core/io/input_text.h"
#include "core/io/parallel_reader.h"
#include "core/io/plain_items.h"
#include "core/threads/crew.h"
#include "core/threads/prefault.h"

namespace catorder {
namespace {

// Below this the sequential readers are as fast: their windows cost about what ranges save.
constexpr std::size_t kMinFileBytes = std::size_t{8} << 20;
// One pread: large enough that the calls cost little, small enough for the cache, and for the
// threads' buffers (three times this a thread) to stay small.
constexpr std::size_t kReadBytes = std::size_t{128} << 10;
// A range's values are kept in parts of this many, so that growing never copies them.
constexpr std::size_t kPartValues = std::size_t{1} << 16;
// How far past a cut point a range's start is looked for (the whitespace ending an item).
constexpr std::size_t kBoundaryLook = 4096;
// A window of RangedScan::sample: a few items of any length.
constexpr std::size_t kSampleWindowBytes = 96;
// RangedScan::spreadSample's windows.
constexpr std::uint64_t kBytesPerWindow = std::uint64_t{64} << 10;
constexpr std::size_t kLeastWindows = 256;
constexpr std::size_t kMostWindows = std::size_t{1} << 16;
constexpr std::size_t kValuesPerWindow = 4;

using RangeSink = std::function<void(const std::int32_t* values, std::size_t size)>;

// One thread's part of the file: [begin, end), and what its scan found.
struct Range {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::vector<std::unique_ptr<std::int32_t[]>> parts;
  std::size_t count = 0;      // the plain values from begin on, up to anything else
  std::uint64_t lastEnd = 0;  // where the last of them ends
  bool whole = false;         // all of the range was read, and held plain items only

  void add(const std::int32_t* values, std::size_t size) {
    while (size > 0) {
      if (count % kPartValues == 0 && count / kPartValues == parts.size()) {
        parts.push_back(std::make_unique_for_overwrite<std::int32_t[]>(kPartValues));
      }
      const std::size_t n = std::min(size, kPartValues - count % kPartValues);
      std::copy_n(values, n, parts[count / kPartValues].get() + count % kPartValues);
      count += n;
      values += n;
      size -= n;
    }
  }

  // Copies the first size values to out.
  void copyTo(std::int32_t* out, std::size_t size) const {
    for (std::size_t at = 0; at < size; at += kPartValues) {
      std::copy_n(parts[at / kPartValues].get(), std::min(kPartValues, size - at), out + at);
    }
  }
};

// Reads and scans a range, a pread at a time; an item cut by the end of one is carried to the
// next. Stops at the first item that is not plain, a failed read, or a file that ends early.
// take(values, size) takes the values scanned, in order; without it they are kept in the range.
void scanRange(int fd, Range& range, std::size_t readBytes, const RangeSink* take = nullptr) {
  const auto text = std::make_unique_for_overwrite<char[]>(2 * readBytes);
  const auto scanned = std::make_unique_for_overwrite<std::int32_t[]>(readBytes + 1);
  std::uint64_t at = range.begin;  // the next byte to read
  std::uint64_t textAt = at;       // where text[0] lies in the file
  std::size_t held = 0;            // the carried bytes at text's start
  for (;;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(readBytes, range.end - at));
    std::size_t got = 0;
    if (!readAt(fd, text.get() + held, want, at, got) || got < want) return;
    at += got;
    const std::size_t size = held + got;
    const bool last = at == range.end;
    std::size_t cut = size;
    if (!last) {
      while (cut > 0 && !isSpace(text[cut - 1])) --cut;
      if (cut == 0) return;  // an item longer than a read: the one-thread reader's
    }
    const char* stop = nullptr;
    const std::size_t count = scanPlainItems(text.get(), text.get() + cut, scanned.get(), &stop);
    if (take == nullptr) {
      range.add(scanned.get(), count);
    } else {
      (*take)(scanned.get(), count);
      range.count += count;
    }
    auto lastByte = static_cast<std::size_t>(stop - text.get());
    while (lastByte > 0 && isSpace(text[lastByte - 1])) --lastByte;
    if (count > 0) range.lastEnd = textAt + lastByte;
    if (stop != text.get() + cut) return;
    if (last) {
      range.whole = true;
      return;
    }
    held = size - cut;
    std::memmove(text.get(), text.get() + cut, held);
    textAt += cut;
  }
}

// Where the first `items` items from begin end. REQUIRES: they lie in the file.
std::uint64_t endOfItemsAt(int fd, std::uint64_t begin, std::size_t items, std::size_t readBytes) {
  const auto text = std::make_unique_for_overwrite<char[]>(readBytes);
  bool inItem = false;
  for (std::uint64_t at = begin;;) {
    std::size_t got = 0;
    if (!readAt(fd, text.get(), readBytes, at, got) || got == 0) return at;
    for (std::size_t i = 0; i < got; ++i) {
      const bool space = isSpace(text[i]);
      if (inItem && space && --items == 0) return at + i;
      inItem = !space;
    }
    at += got;
    if (inItem && items == 1 && got < readBytes) return at;
  }
}

// A plain count at the file's offset from: digits, then whitespace. Sets count and from (just
// after the digits); false when the count is not plain.
bool takeCount(int fd, std::uint64_t& from, std::size_t& count) {
  char head[kBoundaryLook];
  std::size_t got = 0;
  if (!readAt(fd, head, sizeof head, from, got)) return false;
  std::size_t at = 0;
  std::uint64_t value = 0;
  if (takePlainCount(head, got, at, value) != PlainCount::kTaken) return false;
  count = static_cast<std::size_t>(value);
  from += at;
  return true;
}

// Cuts [from, end) into one range a thread, each beginning just after whitespace; false when a
// cut point is not followed by whitespace soon (a very long item).
bool cutRanges(int fd, std::uint64_t from, std::uint64_t end, std::vector<Range>& ranges) {
  char look[kBoundaryLook];
  std::uint64_t begin = from;
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    ranges[k].begin = begin;
    std::uint64_t next = end;
    if (k + 1 < ranges.size()) {
      next = std::max(begin, from + (end - from) * (k + 1) / ranges.size());
      std::size_t got = 0;
      if (!readAt(fd, look, sizeof look, next, got)) return false;
      const char* const space = std::find_if(look, look + got, [](char c) { return isSpace(c); });
      if (space == look + got) {
        if (got == sizeof look) return false;
        next = end;
      } else {
        next += static_cast<std::uint64_t>(space - look) + 1;
      }
      next = std::min(next, end);
    }
    ranges[k].end = next;
    begin = next;
  }
  return true;
}

// Where a file worth ranges ends, where its values begin and their count (0 without one);
// nullopt for any other input.
struct RangedStart {
  std::uint64_t end = 0;
  std::uint64_t from = 0;
  std::size_t count = 0;
};

std::optional<RangedStart> rangedStart(int fd, ReadRules rules, const FileRanges& sizes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0 || status.st_size - start < static_cast<off_t>(sizes.minBytes)) {
    return std::nullopt;
  }
  RangedStart found{.end = static_cast<std::uint64_t>(status.st_size),
                    .from = static_cast<std::uint64_t>(start)};
  if (rules.counted && (!takeCount(fd, found.from, found.count) || found.count < sizes.minValues)) {
    return std::nullopt;
  }
  return found;
}

class RangeReader {
 public:
  RangeReader(int fd, const BlockReader& read, ReadRules rules, FileRanges sizes)
      : fd_(fd), read_(read), rules_(rules), sizes_(sizes) {}

  // The list, and in consumed where it ends in the file; nullopt as readFileInRanges.
  std::optional<std::vector<std::int32_t>> read(int threads, std::uint64_t& consumed) {
    const std::optional<RangedStart> start = rangedStart(fd_, rules_, sizes_);
    if (!start) return std::nullopt;
    count_ = start->count;
    const std::uint64_t end = start->end;
    Crew crew(threads);
    ranges_.resize(static_cast<std::size_t>(crew.threads()));
    if (!cutRanges(fd_, start->from, end, ranges_)) return std::nullopt;
    try {
      crew.forEachPart(ranges_.size(), [&](std::size_t k, int /*worker*/) {
        scanRange(fd_, ranges_[k], sizes_.readBytes);
      });
    } catch (const std::bad_alloc&) {
      // Nothing is consumed yet: the input goes the usual way, whose threads take only the
      // memory that is there.
      return std::nullopt;
    }
    return settle(crew, end, consumed);
  }

 private:
  // Goes through the ranges in order: the list is complete, or readValues reads on from the
  // first range that it must read.
  std::optional<std::vector<std::int32_t>> settle(Crew& crew, std::uint64_t end,
                                                  std::uint64_t& consumed) {
    const bool limited = rules_.counted && !rules_.strict;
    std::size_t total = 0;
    for (const Range& range : ranges_) {
      if (limited && total + range.count >= count_) {
        const std::size_t need = count_ - total;
        consumed = need == range.count ? range.lastEnd
                                       : endOfItemsAt(fd_, range.begin, need, sizes_.readBytes);
        return gather(crew, count_);
      }
      const bool over = rules_.counted ? total + range.count > count_
                                       : total + range.count > static_cast<std::size_t>(kMaxCount);
      if (!range.whole || over) return handOver(range.begin, total, consumed);
      total += range.count;
    }
    if (rules_.counted && rules_.strict && total < count_) return handOver(end, total, consumed);
    consumed = end;
    return gather(crew, rules_.counted ? count_ : total);
  }

  // The ranges' values in order, as many as the list takes, then zeros up to size; nullopt
  // when memory cannot hold the list beside the ranges (nothing is consumed yet).
  std::optional<std::vector<std::int32_t>> gather(Crew& crew, std::size_t size) {
    std::vector<std::int32_t> values;
    try {
      values.reserve(size);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    adviseHugePages(values.data(), size * sizeof(std::int32_t), crew.threads());
    prefaultInParallel(values.data(), size * sizeof(std::int32_t), crew);
    values.resize(size);
    put(values, size, &crew);
    return values;
  }

  // Copies the ranges' first `taken` values in all into values.
  void put(std::vector<std::int32_t>& values, std::size_t taken, Crew* crew) {
    std::vector<std::size_t> at(ranges_.size() + 1, 0);
    for (std::size_t k = 0; k < ranges_.size(); ++k) {
      at[k + 1] = std::min(taken, at[k] + ranges_[k].count);
    }
    const auto copy = [&](std::size_t k, int /*worker*/) {
      ranges_[k].copyTo(values.data() + at[k], at[k + 1] - at[k]);
      ranges_[k].parts.clear();
    };
    if (crew == nullptr) {
      for (std::size_t k = 0; k < ranges_.size(); ++k) copy(k, 0);
    } else {
      crew->forEachPart(ranges_.size(), copy);
    }
  }

  // readValues reads on from the file's byte at, with taken values before it.
  std::vector<std::int32_t> handOver(std::uint64_t at, std::size_t taken, std::uint64_t& consumed) {
    if (::lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) {
      throw Failure(std::string("read error: ") + std::strerror(errno));
    }
    const std::string head = rules_.counted ? std::to_string(count_) + " " : "";
    std::uint64_t replayed = 0;
    std::vector<std::int32_t> values =
        readValues(Replay(head, taken, {}, {}, {read_, false, nullptr}), rules_, &replayed);
    const std::uint64_t standIns = head.size() + 2 * std::uint64_t{taken};
    consumed = at + (replayed > standIns ? replayed - standIns : 0);
    put(values, taken, nullptr);
    return values;
  }

  const int fd_;
  const BlockReader& read_;
  const ReadRules rules_;
  const FileRanges sizes_;
  std::size_t count_ = 0;
  std::vector<Range> ranges_;
};

FileRanges withDefaults(FileRanges sizes) {
  sizes.minBytes = sizes.minBytes == 0 ? kMinFileBytes : sizes.minBytes;
  sizes.readBytes = sizes.readBytes == 0 ? kReadBytes : sizes.readBytes;
  sizes.minValues = sizes.minValues == 0 ? kMinParallelReadValues : sizes.minValues;
  sizes.rangesPerThread = std::max<std::size_t>(sizes.rangesPerThread, 1);
  return sizes;
}

}  // namespace

struct RangedScan::Parts {
  std::vector<Range> ranges;
};

bool RangedScan::mayTake(int fd, ReadRules rules, FileRanges sizes) {
  return rangedStart(fd, rules, withDefaults(sizes)).has_value();
}

RangedScan::RangedScan(int fd, ReadRules rules, Crew& crew, FileRanges sizes)
    : fd_(fd), crew_(crew), sizes_(withDefaults(sizes)), parts_(std::make_unique<Parts>()) {
  const std::optional<RangedStart> start = rangedStart(fd_, rules, sizes_);
  if (!start) return;
  end_ = start->end;
  count_ = start->count;
  const std::uint64_t from = start->from;
  valuesEnd_ = from;
  parts_->ranges.resize(static_cast<std::size_t>(crew.threads()) * sizes_.rangesPerThread);
  ready_ = cutRanges(fd_, from, end_, parts_->ranges);
}

RangedScan::~RangedScan() = default;

std::size_t RangedScan::ranges() const { return parts_->ranges.size(); }

std::optional<std::vector<std::size_t>> RangedScan::scan(const Take& take) {
  std::vector<Range>& ranges = parts_->ranges;
  crew_.forEachPart(ranges.size(), [&](std::size_t k, int /*worker*/) {
    Range& range = ranges[k];
    range.count = 0;
    range.whole = false;
    const RangeSink sink = [&take, k](const std::int32_t* values, std::size_t size) {
      take(k, values, size);
    };
    scanRange(fd_, range, sizes_.readBytes, &sink);
  });
  std::vector<std::size_t> counts;
  for (const Range& range : ranges) {
    if (!range.whole) return std::nullopt;
    counts.push_back(range.count);
    if (range.count > 0) valuesEnd_ = range.lastEnd;
  }
  return counts;
}

std::uint64_t RangedScan::leaveOffsetAfterList(ReadRules rules) const {
  const std::uint64_t consumed = rules.counted && !rules.strict ? valuesEnd_ : end_;
  if (fd_ == STDIN_FILENO) static_cast<void>(::lseek(fd_, static_cast<off_t>(consumed), SEEK_SET));
  return consumed;
}

RangedScan::Sample RangedScan::sample(std::size_t windows, std::size_t perWindow) const {
  const std::uint64_t from = parts_->ranges.front().begin;
  const std::uint64_t span = end_ - from;
  const std::size_t parts = std::min(windows, static_cast<std::size_t>(crew_.threads()));
  std::vector<Sample> samples(parts);
  crew_.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    Sample& found = samples[part];
    char text[kSampleWindowBytes];
    std::int32_t scanned[kSampleWindowBytes / 2 + 1];
    for (std::size_t w = windows * part / parts; w < windows * (part + 1) / parts; ++w) {
      const std::uint64_t at = from + span * w / windows;
      std::size_t got = 0;
      if (!readAt(fd_, text, sizeof text, at, got)) continue;
      // The item cut by the window's start is left out: it begins at the first whitespace.
      const char* begin = text;
      if (at != from) begin = std::find_if(text, text + got, [](char c) { return isSpace(c); });
      const char* cut = text + got;
      if (at + got < end_) {
        while (cut > begin && !isSpace(cut[-1])) --cut;
      }
      const char* stop = nullptr;
      const std::size_t count = std::min(perWindow, scanPlainItems(begin, cut, scanned, &stop));
      found.values.insert(found.values.end(), scanned, scanned + count);
      if (count > 0) found.bytes += static_cast<std::uint64_t>(endOfItems(begin, cut, count));
    }
  });
  Sample all;
  for (const Sample& found : samples) {
    all.values.insert(all.values.end(), found.values.begin(), found.values.end());
    all.bytes += found.bytes;
  }
  all.expected = count_ != 0 || all.bytes == 0 ? count_ : span * all.values.size() / all.bytes;
  return all;
}

RangedScan::Sample RangedScan::spreadSample() const {
  const auto windows = static_cast<std::size_t>(std::clamp<std::uint64_t>(
      (end_ - valuesEnd_) / kBytesPerWindow, kLeastWindows, kMostWindows));
  return sample(windows, kValuesPerWindow);
}

std::optional<std::vector<std::int32_t>> readFileInRanges(int fd, bool stdinFd,
                                                          const BlockReader& read, ReadRules rules,
                                                          int threads, FileRanges sizes) {
  sizes = withDefaults(sizes);
  std::uint64_t consumed = 0;
  std::optional<std::vector<std::int32_t>> values =
      RangeReader(fd, read, rules, sizes).read(threads, consumed);
  // pread leaves the offset as it was: it is set where one thread would leave it.
  if (values && stdinFd) static_cast<void>(::lseek(fd, static_cast<off_t>(consumed), SEEK_SET));
  return values;
}

}  // namespace catorder
