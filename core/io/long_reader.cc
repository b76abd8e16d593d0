// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_reader.h"

#include <cstddef>
#include <memory>
#include <new>

#include "core/io/digit_words.h"
#include "core/io/input_text.h"
#include "core/io/quote.h"

namespace catorder {
namespace {

using Kind = LongInputError::Kind;

// Past a block's bytes: a byte that is no digit, then room for the fast path's loads beyond it.
constexpr std::size_t kBlockPadding = 64;
static_assert(kBlockPadding >= 1 + LongList::kAddReadBytes && kBlockPadding >= kDigitRunBytes);
static_assert(kReadBlockSize <= kMaxLongDigits);

// The input block by block. Digits are taken a run at a time, straight from the block.
class Input {
 public:
  explicit Input(const BlockReader& read)
      : read_(read), block_(std::make_unique<char[]>(kReadBlockSize + kBlockPadding)) {}

  // True when there is a byte to look at; reads the next block when this one is used up.
  bool more() { return next_ != end_ || refill(); }
  // REQUIRES: more().
  [[nodiscard]] char peek() const { return *next_; }
  void advance() { ++next_; }

  void skipSpace() {
    while (more()) {
      while (next_ != end_ && isSpace(*next_)) ++next_;
      if (next_ != end_) return;
    }
  }

  // The digits from here to the end of the run or of the block; consumes them.
  std::string_view takeDigits() {
    const char* const start = next_;
    while (next_ != end_ && isDigit(*next_)) ++next_;
    return {start, static_cast<std::size_t>(next_ - start)};
  }
  // True when the last takeDigits stopped inside the block, so the run has ended.
  [[nodiscard]] bool runEnded() const { return next_ != end_; }

  // How many bytes of the input have been consumed: read, and not merely looked at.
  [[nodiscard]] std::uint64_t position() const {
    return base_ + static_cast<std::uint64_t>(next_ - block_.get());
  }

  // Skips whitespace and adds the next item to list when it is a plain value that ends within
  // the block: a sign, digits, and a byte that is no digit. Its digits are taken 32 bytes at a
  // time and the list copies them in fixed sizes, which the block's padding makes room for.
  // False for anything else, the whitespace taken and nothing more, for the byte-by-byte scan.
  bool takePlainValue(LongList& list) {
    const char* at = next_;
    while (at != end_ && isSpace(*at)) ++at;
    next_ = at;
    if (at == end_) return false;
    const bool negative = *at == '-';
    if (negative || *at == '+') ++at;
    if (!isDigit(*at)) return false;
    while (*at == '0') ++at;
    const char* const digits = at;
    constexpr int kWholeRun = static_cast<int>(kDigitRunBytes);
    for (int run = kWholeRun; run == kWholeRun; at += run) run = digitRun(at);
    // The byte after the block stops every run: one that reaches it may go on in the next block.
    if (at == end_) return false;
    list.addValue(digits, static_cast<std::size_t>(at - digits), negative);
    next_ = at;
    return true;
  }

 private:
  bool refill() {
    if (end_ != nullptr) base_ += static_cast<std::uint64_t>(end_ - block_.get());
    if (!readNextBlock(read_, block_.get(), next_, end_, ended_)) return false;
    block_[static_cast<std::size_t>(end_ - block_.get())] = '\0';
    return true;
  }

  const BlockReader& read_;
  std::unique_ptr<char[]> block_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  std::uint64_t base_ = 0;  // the bytes of the blocks before this one
  bool ended_ = false;
};

// Takes the rest of the word, as far as a message shows it.
void takeWord(Input& in, ItemText& text) {
  while (in.more() && !isSpace(in.peek()) && !text.full()) {
    text.add(in.peek());
    in.advance();
  }
}

enum class Scan { kValue, kEnd, kNotAnInteger, kTooManyDigits };

// Skips whitespace and takes the next item's text, as far as a message shows it, without
// storing it: an integer's sign and digits, or the word that is not one.
Scan scanText(Input& in, ItemText& text) {
  in.skipSpace();
  if (!in.more()) return Scan::kEnd;
  if (in.peek() == '-' || in.peek() == '+') {
    text.add(in.peek());
    in.advance();
  }
  if (!in.more() || !isDigit(in.peek())) {
    takeWord(in, text);
    return Scan::kNotAnInteger;
  }
  while (in.more() && isDigit(in.peek()) && !text.full()) {
    text.add(in.peek());
    in.advance();
  }
  return Scan::kValue;
}

// How an item begins, after the whitespace before it: at the end of the input, with something
// that is not an integer (its text taken into text), or with its digits (its sign into text and
// negative).
enum class Opening { kEnd, kNotAnInteger, kDigits };

Opening openItem(Input& in, ItemText& text, bool& negative) {
  in.skipSpace();
  if (!in.more()) return Opening::kEnd;
  negative = in.peek() == '-';
  if (in.peek() == '-' || in.peek() == '+') {
    text.add(in.peek());
    in.advance();
  }
  if (!in.more() || !isDigit(in.peek())) {
    takeWord(in, text);
    return Opening::kNotAnInteger;
  }
  return Opening::kDigits;
}

// Skips whitespace and reads one item: its sign into text, and on success the value into list.
Scan scanValue(Input& in, LongList& list, ItemText& text) {
  bool negative = false;
  switch (openItem(in, text, negative)) {
    case Opening::kEnd:
      return Scan::kEnd;
    case Opening::kNotAnInteger:
      return Scan::kNotAnInteger;
    case Opening::kDigits:
      break;
  }
  while (in.more() && in.peek() == '0') in.advance();
  while (in.more()) {
    const std::string_view run = in.takeDigits();
    if (run.size() > kMaxLongDigits - list.pendingDigits()) return Scan::kTooManyDigits;
    list.appendDigits(run.data(), run.size());
    if (in.runEnded()) break;
  }
  list.finishValue(negative);
  return Scan::kValue;
}

enum class CountScan { kCount, kEnd, kNotAnInteger };

// Skips whitespace and reads the count, its text into text. A count of more than 32 bits is
// read as 2^32 or -2^32: out of range either way.
CountScan scanCount(Input& in, std::int64_t& count, ItemText& text) {
  bool negative = false;
  switch (openItem(in, text, negative)) {
    case Opening::kEnd:
      return CountScan::kEnd;
    case Opening::kNotAnInteger:
      return CountScan::kNotAnInteger;
    case Opening::kDigits:
      break;
  }
  constexpr std::int64_t kCap = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  do {
    text.add(in.peek());
    if (magnitude < kCap) magnitude = magnitude * 10 + (in.peek() - '0');
    in.advance();
  } while (in.more() && isDigit(in.peek()));
  count = negative ? -magnitude : magnitude;
  return CountScan::kCount;
}

// How a message names the index-th value: with the count when there is one.
std::string valueName(std::int64_t index, std::int64_t count, bool counted) {
  std::string name = "value " + std::to_string(index);
  if (counted) name += " of " + std::to_string(count);
  return name;
}

// Reads one value into list; returns false at the end of the input.
bool readOne(Input& in, LongList& list, std::int64_t index, std::int64_t count, bool counted) {
  ItemText text;
  switch (scanValue(in, list, text)) {
    case Scan::kValue:
      return true;
    case Scan::kEnd:
      return false;
    case Scan::kNotAnInteger:
      throw LongInputError(
          Kind::kNotAnInteger, index,
          valueName(index, count, counted) + " is not an integer: " + quoteSafely(text.view()));
    case Scan::kTooManyDigits:
      throw LongInputError(Kind::kTooManyDigits, index,
                           valueName(index, count, counted) + " has more than " +
                               std::to_string(kMaxLongDigits) + " digits");
  }
  return false;
}

LongList readUncounted(Input& in) {
  LongList list;
  for (std::int64_t index = 1;; ++index) {
    if (index > kMaxCount) {
      // One value too many: an error whatever it is, but a bad one is named as such.
      ItemText text;
      const Scan scan = scanText(in, text);
      if (scan == Scan::kEnd) break;
      if (scan == Scan::kNotAnInteger) {
        throw LongInputError(
            Kind::kNotAnInteger, index,
            valueName(index, 0, false) + " is not an integer: " + quoteSafely(text.view()));
      }
      throw LongInputError(Kind::kTooManyValues, index,
                           "more than " + std::to_string(kMaxCount) + " values");
    }
    if (!in.takePlainValue(list) && !readOne(in, list, index, 0, false)) break;
  }
  return list;
}

// Reads count values into list, and with strict checks that the input ends after them.
void readCountedValues(Input& in, LongList& list, std::int64_t count, bool strict) {
  list.reserve(static_cast<std::size_t>(count));
  for (std::int64_t index = 1; index <= count; ++index) {
    if (in.takePlainValue(list) || readOne(in, list, index, count, true)) continue;
    if (strict) {
      throw LongInputError(Kind::kEndsEarly, index,
                           "input ends after " + std::to_string(index - 1) + " of " +
                               std::to_string(count) + " values");
    }
    break;
  }
  while (static_cast<std::int64_t>(list.size()) < count) list.finishValue(false);
  if (strict) {
    ItemText text;
    if (scanText(in, text) != Scan::kEnd) {
      const std::string after =
          count == 0 ? std::string("the count") : valueName(count, count, true);
      throw LongInputError(Kind::kTextAfterTheEnd, count,
                           "unexpected text after " + after + ": " + quoteSafely(text.view()));
    }
  }
}

// Reads the count, then the values it promises.
LongList readCountedList(Input& in, bool strict) {
  LongList list;
  std::int64_t count = 0;
  ItemText countText;
  switch (scanCount(in, count, countText)) {
    case CountScan::kEnd:
      return list;
    case CountScan::kNotAnInteger:
      throw LongInputError(Kind::kNotAnInteger, 0,
                           "count is not an integer: " + quoteSafely(countText.view()));
    case CountScan::kCount:
      break;
  }
  if (count < 0) {
    throw LongInputError(Kind::kNegativeCount, 0,
                         "count is negative: " + quoteSafely(countText.view()));
  }
  if (count > kMaxCount) {
    throw LongInputError(Kind::kCountTooLarge, 0,
                         "count is above the maximum of " + std::to_string(kMaxCount) + ": " +
                             quoteSafely(countText.view()));
  }
  // From here on the list's length is known: whatever memory is lacking, it is for this list.
  try {
    readCountedValues(in, list, count, strict);
  } catch (const std::bad_alloc&) {
    throw listOutOfMemory(static_cast<std::size_t>(count));
  }
  return list;
}

}  // namespace

LongList readLongValues(const BlockReader& read, ReadRules rules, std::uint64_t* consumed) {
  Input in(read);
  LongList list = rules.counted ? readCountedList(in, rules.strict) : readUncounted(in);
  if (consumed != nullptr) *consumed = in.position();
  return list;
}

}  // namespace catorder
