// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_writer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/list_writer.h"
#include "core/io/part_writes.h"
#include "core/threads/thread_count.h"

namespace catorder {
namespace {

// The writes themselves go one after another, and beyond this many threads formatting for them
// only made the whole slower here (on 15 cores).
constexpr std::size_t kMostWriteThreads = 8;
// Formatting on threads pays from about this much text a thread. Measured here at 2^20 values,
// on 8 threads: two digits each (2.9 MB) were 9% slower than on one, four digits (4.8 MB) 3%
// faster, nine digits (10 MB) 9% faster; and while other work kept the machine's cores busy,
// 10 MB were 15% faster on two threads than on eight.
constexpr std::size_t kMinParallelWriteBytes = std::size_t{4} << 20;
// The values whose texts tell how long the whole text is.
constexpr std::size_t kSampledValues = 1024;
// The text of a part of a made list, whose values' longest text is known: a part of short values
// is then many times kValuesPerWritePart values, and the list has that many times fewer turns.
constexpr std::size_t kMadePartBytes = std::size_t{512} << 10;

// A list's values as the writer takes them, a run at a time: from the list itself, or made into a
// room of the caller's for a list that is not held.
class ValueSource {
 public:
  explicit ValueSource(std::span<const std::int32_t> list) : list_(list), size_(list.size()) {}
  ValueSource(std::size_t size, const MakeValues& make, std::size_t longestText)
      : size_(size), make_(&make), longestText_(longestText) {}

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool made() const { return make_ != nullptr; }
  [[nodiscard]] std::size_t longestText() const { return longestText_; }
  // The values made into a room at a time.
  static constexpr std::size_t kRoomValues = kValuesPerWritePart;

  // The values [from, from + count); room has space for count values when made().
  [[nodiscard]] std::span<const std::int32_t> values(std::size_t from, std::size_t count,
                                                     std::int32_t* room) const {
    if (make_ == nullptr) return list_.subspan(from, count);
    if (count > 0) (*make_)(from, count, room);
    return {room, count};
  }
  [[nodiscard]] std::int32_t at(std::size_t i) const {
    if (make_ == nullptr) return list_[i];
    std::int32_t value = 0;
    (*make_)(i, 1, &value);
    return value;
  }

 private:
  std::span<const std::int32_t> list_;
  std::size_t size_;
  const MakeValues* make_ = nullptr;
  std::size_t longestText_ = kLongestValueText;
};

// Lays out the values [first, first + count) as the run of the list that they are, a room of them
// at a time for a made list; returns the end of the text.
char* layOutRun(TextBuffer& out, char* at, const ValueSource& source, std::size_t first,
                std::size_t count, std::int32_t* room, const WriteRules& rules) {
  const std::size_t step =
      source.made() ? ValueSource::kRoomValues : std::max<std::size_t>(count, 1);
  std::size_t from = first;
  do {
    const std::size_t size = std::min(step, first + count - from);
    at = layOutValues(out, at, source.values(from, size, room), rules,
                      {.first = from == 0, .last = from + size == source.size()});
    from += size;
  } while (from < first + count);
  return at;
}

// The length of the values' text, from that of kSampledValues values spread evenly over them.
// REQUIRES: source.size() > 0.
std::size_t estimatedTextBytes(const ValueSource& source, const WriteRules& rules) {
  const std::size_t size = source.size();
  const std::size_t step = std::max<std::size_t>(1, size / kSampledValues);
  std::size_t bytes = 0;
  std::size_t sampled = 0;
  for (std::size_t i = 0; i < size; i += step, ++sampled) bytes += textLength(source.at(i));
  return bytes * size / sampled + rules.separator.size() * (size - 1);
}

// What one thread writes: the list itself, or a made list a room of values at a time.
void writeOnOneThread(int fd, const ValueSource& source, const WriteRules& rules) {
  if (!source.made()) {
    writeValues(fd, source.values(0, source.size(), nullptr), rules);
    return;
  }
  const std::size_t bufferSize = outputBufferSize(fd);
  const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
  const auto room = std::make_unique_for_overwrite<std::int32_t[]>(ValueSource::kRoomValues);
  TextBuffer out(std::span(buffer.get(), bufferSize), fd);
  out.handOn(layOutRun(out, out.begin(), source, 0, source.size(), room.get(), rules));
}

// How the values are cut into parts: kValuesPerWritePart values a part (a made list's: as many as
// make kMadePartBytes of text), or into a pipe enough that a part's text fills the pipe, so that
// each part is one write and the program reading the pipe wakes once a pipe's worth rather than
// for every few hundred KiB.
struct Parts {
  std::size_t values = kValuesPerWritePart;
  std::size_t count = 0;
  // A part's text, and the line break after the last part; a separator may overfill it.
  std::size_t bufferSize = 0;
};

// REQUIRES: source.size() > 0.
Parts cutIntoParts(int fd, const ValueSource& source, const WriteRules& rules) {
  Parts parts;
  const std::size_t separator = rules.separator.size();
  if (source.made()) {
    parts.values = std::max(parts.values, kMadePartBytes / (source.longestText() + separator));
  }
  if (const std::size_t pipe = pipeSize(fd); pipe > 0) {
    const std::size_t bytesPerValue =
        std::max<std::size_t>(1, estimatedTextBytes(source, rules) / source.size());
    parts.values = std::max(parts.values, (pipe + bytesPerValue - 1) / bytesPerValue);
  }
  parts.count = (source.size() + parts.values - 1) / parts.values;
  // A made list's part holds its values' texts whole, and its separators up to kMadePartBytes: a
  // long separator may overfill it, as any separator may a list's.
  parts.bufferSize = source.made() ? parts.values * source.longestText() +
                                         std::min(parts.values * separator, kMadePartBytes) + 1
                                   : parts.values * kLongestValueText + 1;
  return parts;
}

// Lays out one part of the values in a buffer of the writes' and hands it in, to go out in its
// turn: the part's text when it is done, or, when the rules' texts overfill the buffer, each full
// buffer from the first as well. Nothing of it is written when an earlier part failed. room: as
// ValueSource::values asks, for kRoomValues values.
void writePart(const ValueSource& source, const WriteRules& rules, const Parts& parts,
               std::size_t part, std::size_t worker, std::int32_t* room, PartWrites& writes) {
  const std::span<char> buffer = writes.take(worker);
  if (buffer.empty()) return;
  const std::size_t first = part * parts.values;
  // What the hand-on needs, behind one pointer: a function object that small is kept in place, so
  // that a part allocates nothing. An allocation that failed in one part while the parts before
  // it were writing would end the run after the fault, with output.
  struct InTurn {
    PartWrites& writes;
    std::size_t part;
    std::size_t worker;
    bool stopped = false;
  } inTurn{writes, part, worker};
  TextBuffer out(buffer, [&inTurn](std::string_view text) {
    inTurn.stopped = inTurn.stopped || !inTurn.writes.writeInTurn(inTurn.part, inTurn.worker, text);
  });
  char* const end = layOutRun(out, out.begin(), source, first,
                              std::min(parts.values, source.size() - first), room, rules);
  if (!inTurn.stopped) writes.handIn(part, worker, std::string_view(out.begin(), end));
}

void writeFromSource(int fd, const ValueSource& source, const WriteRules& rules, Crew& crew) {
  if (source.size() < kMinParallelWriteValues || crew.threads() == 1) {
    writeOnOneThread(fd, source, rules);
    return;
  }
  const Parts parts = cutIntoParts(fd, source, rules);
  const std::size_t workers =
      std::min({parts.count, static_cast<std::size_t>(crew.threads()), kMostWriteThreads});
  // The writes, with two buffers a thread, and the rooms that a made list's parts are made in;
  // without the memory for them, one thread writes, as it would alone.
  std::vector<std::unique_ptr<std::int32_t[]>> rooms;
  std::optional<PartWrites> shared;
  try {
    if (source.made()) {
      rooms.resize(workers);
      for (auto& room : rooms) {
        room = std::make_unique_for_overwrite<std::int32_t[]>(ValueSource::kRoomValues);
      }
    }
    shared.emplace(fd, parts.count, workers, parts.bufferSize);
  } catch (const std::bad_alloc&) {
    rooms.clear();
    writeOnOneThread(fd, source, rules);
    return;
  }
  PartWrites& writes = *shared;
  crew.forEachPart(
      parts.count,
      [&](std::size_t part, int worker) {
        const auto w = static_cast<std::size_t>(worker);
        // Whatever stops a part stops the parts after it, which would otherwise wait for it.
        try {
          writePart(source, rules, parts, part, w, rooms.empty() ? nullptr : rooms[w].get(),
                    writes);
        } catch (...) {
          writes.fail();
          throw;
        }
      },
      static_cast<int>(workers));
}

}  // namespace

void writeValuesInParallel(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                           Crew& crew) {
  writeFromSource(fd, ValueSource(values), rules, crew);
}

void writeMadeValuesInParallel(int fd, std::size_t size, const MakeValues& make,
                               std::size_t longestText, const WriteRules& rules, Crew& crew) {
  writeFromSource(fd, ValueSource(size, make, longestText), rules, crew);
}

void writeValuesOnThreads(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                          int threads) {
  const std::size_t bytes = threads > 1 && values.size() >= kMinParallelWriteValues
                                ? estimatedTextBytes(ValueSource(values), rules)
                                : 0;
  // A thread for every kMinParallelWriteBytes of text, and no more than the formatting can use.
  const auto helpers = static_cast<std::size_t>(threadsForWork(
      static_cast<int>(std::min(static_cast<std::size_t>(threads), kMostWriteThreads)), bytes,
      kMinParallelWriteBytes));
  if (helpers <= 1) {
    writeValues(fd, values, rules);
    return;
  }
  // Helpers only as far as their two buffers' memory is there besides them.
  Crew crew(static_cast<int>(helpers),
            2 * helpers * (kValuesPerWritePart * kLongestValueText + rules.separator.size()));
  writeValuesInParallel(fd, values, rules, crew);
}

}  // namespace catorder
