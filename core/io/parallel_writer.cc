// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_writer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/list_writer.h"
#include "core/io/write_turns.h"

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

// The length of the values' text, from that of kSampledValues values spread evenly over them.
// REQUIRES: !values.empty().
std::size_t estimatedTextBytes(std::span<const std::int32_t> values, const WriteRules& rules) {
  const std::size_t step = std::max<std::size_t>(1, values.size() / kSampledValues);
  std::size_t bytes = 0;
  std::size_t sampled = 0;
  for (std::size_t i = 0; i < values.size(); i += step, ++sampled) bytes += textLength(values[i]);
  return bytes * values.size() / sampled + rules.separator.size() * (values.size() - 1);
}

// How the values are cut into parts: kValuesPerWritePart values a part, or into a pipe enough
// that a part's text fills the pipe, so that each part is one write and the program reading the
// pipe wakes once a pipe's worth rather than for every few hundred KiB.
struct Parts {
  std::size_t values = kValuesPerWritePart;
  std::size_t count = 0;
  // A part's text, and the line break after the last part; a separator may overfill it.
  std::size_t bufferSize = 0;
};

// REQUIRES: !values.empty().
Parts cutIntoParts(int fd, std::span<const std::int32_t> values, const WriteRules& rules) {
  Parts parts;
  if (const std::size_t pipe = pipeSize(fd); pipe > 0) {
    const std::size_t bytesPerValue =
        std::max<std::size_t>(1, estimatedTextBytes(values, rules) / values.size());
    parts.values = std::max(parts.values, (pipe + bytesPerValue - 1) / bytesPerValue);
  }
  parts.count = (values.size() + parts.values - 1) / parts.values;
  parts.bufferSize = parts.values * kLongestValueText + 1;
  return parts;
}

// A thread that cannot have its buffer writes through this much room on its stack.
constexpr std::size_t kFallbackBufferSize = 4096;

// Lays out one part of the values in buffer and writes it out in its turn: the part's text when
// it is done, or, when the rules' texts overfill the buffer, each full buffer from the first.
// Returns false when an earlier part failed: nothing of this one may then be written.
bool writePart(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
               const Parts& parts, std::size_t part, char* buffer, WriteTurns& turns) {
  const std::size_t first = part * parts.values;
  bool stopped = false;
  TextBuffer out(std::span(buffer, parts.bufferSize), [&](std::string_view text) {
    stopped = stopped || !turns.await(part);
    if (!stopped) writeAll(fd, text);
  });
  out.handOn(layOutValues(out, out.begin(),
                          values.subspan(first, std::min(parts.values, values.size() - first)),
                          rules, {.first = part == 0, .last = part + 1 == parts.count}));
  return !stopped;
}

}  // namespace

void writeValuesInParallel(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                           Crew& crew) {
  if (values.size() < kMinParallelWriteValues || crew.threads() == 1) {
    writeValues(fd, values, rules);
    return;
  }
  const Parts parts = cutIntoParts(fd, values, rules);
  const std::size_t workers =
      std::min({parts.count, static_cast<std::size_t>(crew.threads()), kMostWriteThreads});
  // What the threads share; without the memory for it, one thread writes, as it would alone.
  std::vector<std::unique_ptr<char[]>> buffers;
  std::optional<WriteTurns> shared;
  try {
    buffers.resize(workers);
    shared.emplace(workers);
  } catch (const std::bad_alloc&) {
    writeValues(fd, values, rules);
    return;
  }
  WriteTurns& turns = *shared;
  crew.forEachPart(
      parts.count,
      [&](std::size_t part, int worker) {
        // Whatever stops a part stops the parts after it, which would otherwise wait for it.
        try {
          auto& buffer = buffers[static_cast<std::size_t>(worker)];
          // Made by the thread that fills it, so that its pages are first touched there.
          if (!buffer) buffer.reset(new (std::nothrow) char[parts.bufferSize]);
          if (buffer) {
            if (!writePart(fd, values, rules, parts, part, buffer.get(), turns)) return;
          } else {
            // No memory for this thread's buffer: its part goes out in small pieces, all in its
            // turn, and the other threads go on as they were.
            std::array<char, kFallbackBufferSize> small;
            Parts inPieces = parts;
            inPieces.bufferSize = small.size();
            if (!writePart(fd, values, rules, inPieces, part, small.data(), turns)) return;
          }
        } catch (...) {
          turns.fail();
          throw;
        }
        turns.pass(part);
      },
      static_cast<int>(workers));
}

void writeValuesOnThreads(int fd, std::span<const std::int32_t> values, const WriteRules& rules,
                          int threads) {
  const std::size_t bytes = threads > 1 && values.size() >= kMinParallelWriteValues
                                ? estimatedTextBytes(values, rules)
                                : 0;
  // A thread for every kMinParallelWriteBytes of text, and no more than the formatting can use.
  const std::size_t helpers = std::min(
      {static_cast<std::size_t>(threads), kMostWriteThreads, bytes / kMinParallelWriteBytes});
  if (helpers <= 1) {
    writeValues(fd, values, rules);
    return;
  }
  // Helpers only as far as their buffers' memory is there besides them.
  Crew crew(static_cast<int>(helpers),
            helpers * (kValuesPerWritePart * kLongestValueText + rules.separator.size()));
  writeValuesInParallel(fd, values, rules, crew);
}

}  // namespace catorder
