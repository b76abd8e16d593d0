// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/output_text.h"
#include "core/io/part_writes.h"

namespace catorder {
namespace {

// The writes go one after another; more threads formatting for them only contend.
constexpr int kMostWriteThreads = 8;
// The values of a part, and its buffer: about 20 bytes a value for values of 1 to 40 digits, and
// large parts, so that few turns are passed (measured at 10^7 such values).
constexpr std::size_t kPartValues = std::size_t{32} * 1024;
constexpr std::size_t kPartBufferSize = std::size_t{1024} * 1024;

// How many values ahead of the one laid out its digits are fetched: the digits lie where they
// were read, each value's in another place, and the fetches must be under way well before.
constexpr std::size_t kFetchAhead = 16;
// The digits of most values are copied in one piece of this size, whatever their length.
constexpr std::size_t kCopyBytes = 48;

// The text of a value of any length: its sign and its digits, as the list keeps them. A value
// may be longer than the buffer, so its text is laid in pieces.
struct LongText {
  const LongList& list;

  char* operator()(TextBuffer& out, char* at, const LongValue& value) const {
    // The values come in sorted order and their digits in the order read: the digits of a value
    // a few places on, both ends of them, are fetched while this one is laid out.
    const LongValue* const ahead = &value + kFetchAhead;
    if (ahead < list.values().data() + list.size()) {
      const char* const start = list.digitBase() + ahead->offset();
      __builtin_prefetch(start);
      __builtin_prefetch(start + ahead->length() - 1);
    }
    const std::string_view digits = list.digits(value);
    const auto room = static_cast<std::size_t>(out.end() - at);
    if (room > std::max(digits.size(), kCopyBytes) &&
        list.readableEnd() - digits.data() >= static_cast<std::ptrdiff_t>(kCopyBytes)) {
      // A copy of one size, past the digits too: the bytes after them are overwritten next.
      *at = '-';
      at += value.negative() ? 1 : 0;
      std::memcpy(at, digits.data(), kCopyBytes);
      if (digits.size() > kCopyBytes) std::memcpy(at, digits.data(), digits.size());
      return at + digits.size();
    }
    if (static_cast<std::size_t>(out.end() - at) > digits.size()) {
      *at = '-';
      at += value.negative() ? 1 : 0;
      copyDigits(at, digits.data(), digits.size());
      return at + digits.size();
    }
    if (value.negative()) at = out.put(at, "-");
    return out.put(at, digits);
  }
};

// Lays out one part in a buffer of the writes' and hands it in, to go out in its turn; nothing of
// it is written when an earlier part failed.
void writePart(const LongList& list, const WriteRules& rules, std::size_t part,
               std::size_t partValues, std::size_t worker, PartWrites& writes) {
  const std::span<char> buffer = writes.take(worker);
  if (buffer.empty()) return;
  const std::span<const LongValue> values = list.values();
  const std::size_t parts = (values.size() + partValues - 1) / partValues;
  const std::size_t first = part * partValues;
  bool stopped = false;
  TextBuffer out(buffer, [&](std::string_view text) {
    stopped = stopped || !writes.writeInTurn(part, worker, text);
  });
  char* const end =
      layOut(out, out.begin(), values.subspan(first, std::min(partValues, values.size() - first)),
             LongText{list}, rules, {.first = part == 0, .last = part + 1 == parts});
  if (!stopped) writes.handIn(part, worker, std::string_view(out.begin(), end));
}

}  // namespace

void writeLongValues(int fd, const LongList& list, const WriteRules& rules) {
  writeText(fd, list.values(), LongText{list}, rules);
}

void writeLongValuesInParallel(int fd, const LongList& list, const WriteRules& rules, Crew& crew,
                               std::size_t partValues) {
  const std::size_t parts = (list.size() + partValues - 1) / partValues;
  if (parts <= 1 || crew.threads() == 1) {
    writeLongValues(fd, list, rules);
    return;
  }
  const auto workers = static_cast<std::size_t>(std::min(crew.threads(), kMostWriteThreads));
  PartWrites writes(fd, parts, workers, kPartBufferSize);
  crew.forEachPart(
      parts,
      [&](std::size_t part, int worker) {
        // Whatever stops a part stops the parts after it, which would otherwise wait for it.
        try {
          writePart(list, rules, part, partValues, static_cast<std::size_t>(worker), writes);
        } catch (...) {
          writes.fail();
          throw;
        }
      },
      static_cast<int>(workers));
}

void writeLongValuesOnThreads(int fd, const LongList& list, const WriteRules& rules, int threads) {
  if (threads <= 1 || list.size() < kMinParallelLongWriteValues) {
    writeLongValues(fd, list, rules);
    return;
  }
  Crew crew(std::min(threads, kMostWriteThreads));
  writeLongValuesInParallel(fd, list, rules, crew, kPartValues);
}

}  // namespace catorder
