// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/list_reader.h"

#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/io/byte_classes.h"
#include "core/io/digit_words.h"
#include "core/io/input_text.h"
#include "core/io/quote.h"

namespace catorder {
namespace {

// The input as a stream of bytes, read block by block.
class ByteStream {
 public:
  explicit ByteStream(const BlockReader& read)
      : read_(read), block_(std::make_unique_for_overwrite<char[]>(kReadBlockSize)) {}

  // The next byte, not consumed; -1 at the end of input.
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    return static_cast<unsigned char>(*next_);
  }
  void advance() { ++next_; }

  // How many bytes of the input have been consumed: read, and not merely peeked at.
  [[nodiscard]] std::uint64_t position() const {
    return base_ + static_cast<std::uint64_t>(next_ - block_.get());
  }

  // Reads plain integer items that lie wholly within the block into sink, at most limit of them,
  // and returns how many; stops at the first item that needs the byte-by-byte scan (it may have
  // skipped the whitespace before it). A chunk at a time where the text is plain, else an item at
  // a time; the position stays in a register.
  template <class Sink>
  std::int64_t fastIntegers(Sink& sink, std::int64_t limit) {
#ifdef CATORDER_WIDE_CHUNKS
    if (avx2Supported()) {
      return takeIntegers(sink, limit, [](const char*& at, std::int64_t& left, const Sink& to) {
        return takeChunkIntegersWide(at, left, to);
      });
    }
#endif
    return takeIntegers(sink, limit, [](const char*& at, std::int64_t& left, const Sink& to) {
      return takeChunkIntegers(at, left, to);
    });
  }

 private:
  template <class Sink, class TakeChunk>
  std::int64_t takeIntegers(Sink& sink, std::int64_t limit, const TakeChunk& takeChunk) {
    const char* at = next_;
    const char* const end = end_;
    std::int64_t left = limit;
    std::int32_t value = 0;
    while (left > 0) {
      // The chunk path starts where an item ended, never on a digit.
      if (end - at >= kChunkMargin && !isDigit(static_cast<unsigned char>(*at))) {
        const ChunkScan scan = takeChunk(at, left, sink);
        if (scan == ChunkScan::kTaken) continue;
        if (scan == ChunkScan::kStopped) break;
      }
      if (!fastInteger(at, end, value)) break;
      sink(value);
      --left;
    }
    next_ = at;
    return limit - left;
  }

  // Reads a plain integer item at at into value and moves at past it; false, with at past any
  // whitespace, when the item needs the byte-by-byte scan.
  static bool fastInteger(const char*& next, const char* end, std::int32_t& value) {
    const char* at = next;
    while (at != end && isSpace(static_cast<unsigned char>(*at))) ++at;
    next = at;
    if (end - at < kFastMargin) return false;
    if (!takeWordInteger(at, value)) return false;
    next = at;
    return true;
  }

  bool refill() {
    if (ended_) return false;
    if (end_ != nullptr) base_ += static_cast<std::uint64_t>(end_ - block_.get());
    return readNextBlock(read_, block_.get(), next_, end_, ended_);
  }

  const BlockReader& read_;
  std::unique_ptr<char[]> block_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t base_ = 0;  // the bytes of the blocks before this one
  bool ended_ = false;
};

enum class Scan { kInteger, kEnd, kNotAnInteger, kOutOfRange };

// Skips whitespace and reads one signed 32-bit integer into value, a byte at a time.
Scan scanInteger(ByteStream& in, std::int32_t& value, ItemText& text) {
  int c = in.peek();
  while (isSpace(c)) {
    in.advance();
    c = in.peek();
  }
  if (c < 0) return Scan::kEnd;
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    text.add(c);
    in.advance();
    c = in.peek();
  }
  if (!isDigit(c)) {
    // Take the rest of the word, as far as a message shows it.
    while (c >= 0 && !isSpace(c) && !text.full()) {
      text.add(c);
      in.advance();
      c = in.peek();
    }
    return Scan::kNotAnInteger;
  }
  // Past this cap the value is out of range for either sign; capping keeps the sum from wrapping
  // however many digits follow.
  constexpr std::uint64_t kCap = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  do {
    text.add(c);
    if (magnitude < kCap) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    in.advance();
    c = in.peek();
  } while (isDigit(c));
  constexpr std::uint64_t kMaxPositive = std::uint64_t{1} << 31;
  if (magnitude > kMaxPositive - (negative ? 0 : 1)) return Scan::kOutOfRange;
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
  return Scan::kInteger;
}

std::string describe(InputError::Kind kind, std::int64_t index, std::int64_t count,
                     std::string_view text) {
  using Kind = InputError::Kind;
  const std::string of = count < 0 ? "" : " of " + std::to_string(count);
  const std::string item =
      index == 0 ? std::string("count") : "value " + std::to_string(index) + of;
  switch (kind) {
    case Kind::kNotAnInteger:
      return item + " is not an integer: " + quoteSafely(text);
    case Kind::kOutOfRange:
      return item + " is outside the 32-bit range: " + quoteSafely(text);
    case Kind::kNegativeCount:
      return item + " is negative: " + quoteSafely(text);
    case Kind::kCountTooLarge:
      return item + " is above the maximum of " + std::to_string(kMaxCount) + ": " +
             quoteSafely(text);
    case Kind::kInputEnds:
      return "input ends after " + std::to_string(index - 1) + of + " values";
    case Kind::kTextAfterValues:
      return (count == 0 ? std::string("unexpected text after the count")
                         : "unexpected text after value " + std::to_string(count) + of) +
             ": " + quoteSafely(text);
    case Kind::kTooManyValues:
      return "more than " + std::to_string(index - 1) + " values";
  }
  return item + " is malformed: " + quoteSafely(text);
}

// Reads the next item, which must be an integer, as the index-th value of count (-1: no count),
// a byte at a time. Returns false at the end of the input.
bool scanValue(ByteStream& in, std::int64_t index, std::int64_t count, std::int32_t& value) {
  using Kind = InputError::Kind;
  ItemText text;
  switch (scanInteger(in, value, text)) {
    case Scan::kInteger:
      return true;
    case Scan::kEnd:
      return false;
    case Scan::kNotAnInteger:
      throw InputError(Kind::kNotAnInteger, index, count, text.view());
    case Scan::kOutOfRange:
      throw InputError(Kind::kOutOfRange, index, count, text.view());
  }
  return false;
}

// A list of unknown length, grown in fixed-size chunks that are never moved, so that it never
// holds more than its values and one chunk; then copied once into a list of the exact size.
class ChunkedList {
 public:
  void push(std::int32_t value) {
    if (next_ == end_) addChunk();
    *next_++ = value;
  }

  // The values, in order; the chunks are released as they are copied.
  std::vector<std::int32_t> take() {
    const std::size_t size =
        chunks_.empty() ? 0 : size_ + static_cast<std::size_t>(next_ - chunks_.back().get());
    std::vector<std::int32_t> values;
    try {
      values.reserve(size);
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(size);
    }
    for (std::unique_ptr<std::int32_t[]>& chunk : chunks_) {
      const std::size_t part = std::min(kChunkSize, size - values.size());
      values.insert(values.end(), chunk.get(), chunk.get() + part);
      chunk.reset();
    }
    return values;
  }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 18;

  // The list's length is not known yet: a lack of memory here is std::bad_alloc.
  void addChunk() {
    size_ += chunks_.empty() ? 0 : kChunkSize;
    chunks_.push_back(std::make_unique_for_overwrite<std::int32_t[]>(kChunkSize));
    next_ = chunks_.back().get();
    end_ = next_ + kChunkSize;
  }

  std::vector<std::unique_ptr<std::int32_t[]>> chunks_;
  std::int32_t* next_ = nullptr;
  std::int32_t* end_ = nullptr;
  std::size_t size_ = 0;  // the values in the chunks before the last
};

std::vector<std::int32_t> readUncounted(ByteStream& in, std::int32_t maxValues) {
  ChunkedList values;
  const auto push = [&values](std::int32_t value) { values.push(value); };
  std::int32_t value = 0;
  for (std::int64_t index = 1;; ++index) {
    index += in.fastIntegers(push, maxValues - (index - 1));
    if (!scanValue(in, index, -1, value)) break;
    if (index > maxValues) throw InputError(InputError::Kind::kTooManyValues, index, -1, "");
    values.push(value);
  }
  return values.take();
}

// Reads count values into values, which has room for none yet, and with strict checks that the
// input ends after them.
void readCountedValues(ByteStream& in, bool strict, std::int32_t count,
                       std::vector<std::int32_t>& values) {
  using Kind = InputError::Kind;
  values.reserve(static_cast<std::size_t>(count));
  const auto push = [&values](std::int32_t value) { values.push_back(value); };
  for (std::int64_t index = 1; index <= count; ++index) {
    index += in.fastIntegers(push, count - (index - 1));
    if (index > count) break;
    std::int32_t value = 0;
    if (!scanValue(in, index, count, value)) {
      if (strict) throw InputError(Kind::kInputEnds, index, count, "");
      break;
    }
    values.push_back(value);
  }
  values.resize(static_cast<std::size_t>(count));
  if (strict) {
    std::int32_t value = 0;
    ItemText text;
    if (scanInteger(in, value, text) != Scan::kEnd) {
      throw InputError(Kind::kTextAfterValues, std::int64_t{count} + 1, count, text.view());
    }
  }
}

// Reads into values, whose own storage holds the list when it has room for the count.
void readCounted(ByteStream& in, bool strict, std::vector<std::int32_t>& values) {
  values.clear();
  using Kind = InputError::Kind;
  std::int32_t count = 0;
  ItemText countText;
  switch (scanInteger(in, count, countText)) {
    case Scan::kEnd:
      return;
    case Scan::kNotAnInteger:
      throw InputError(Kind::kNotAnInteger, 0, 0, countText.view());
    case Scan::kOutOfRange:
      count = countText.view().front() == '-' ? -1 : kMaxCount + 1;
      break;
    case Scan::kInteger:
      break;
  }
  if (count < 0) throw InputError(Kind::kNegativeCount, 0, 0, countText.view());
  if (count > kMaxCount) throw InputError(Kind::kCountTooLarge, 0, 0, countText.view());

  // From here on the list's length is known: whatever memory is lacking, it is for this list.
  try {
    readCountedValues(in, strict, count, values);
  } catch (const std::bad_alloc&) {
    throw listOutOfMemory(static_cast<std::size_t>(count));
  }
}

}  // namespace

InputError::InputError(Kind kind, std::int64_t index, std::int64_t count, std::string_view text)
    : Failure(describe(kind, index, count, text)), kind_(kind), index_(index) {}

std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules) {
  return readValues(read, rules, kMaxCount);
}

std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules,
                                     std::int32_t maxValues) {
  assert(maxValues >= 0 && maxValues <= kMaxCount);
  ByteStream in(read);
  if (!rules.counted) return readUncounted(in, maxValues);
  std::vector<std::int32_t> values;
  readCounted(in, rules.strict, values);
  return values;
}

std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules,
                                     std::uint64_t* consumed) {
  std::vector<std::int32_t> values;
  readValuesInto(read, rules, values, consumed);
  return values;
}

void readValuesInto(const BlockReader& read, ReadRules rules, std::vector<std::int32_t>& list,
                    std::uint64_t* consumed) {
  ByteStream in(read);
  if (rules.counted) {
    readCounted(in, rules.strict, list);
  } else {
    list = readUncounted(in, kMaxCount);
  }
  if (consumed != nullptr) *consumed = in.position();
}

}  // namespace catorder
