/*
 * Reads a list of integers from a block reader: first a count, then at most that many values.
 * readValues draws each item through scanInteger, which takes bytes one at a time from a
 * ByteStream and keeps the item's opening bytes in an ItemText for messages. The scan only reports
 * what it met; readValues decides what that means for the count or for a value, and throws an
 * InputError whose message describe builds.
 */
#include "core/list_reader.h"

#include <memory>
#include <new>
#include <string>

#include "core/quote.h"

namespace catorder {
namespace {

constexpr std::size_t kBlockSize = std::size_t{128} * 1024;

// Both tests are false for -1, the end of input, so loops that rest on them stop there.
constexpr bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The input as a stream of bytes, read block by block.
class ByteStream {
 public:
  explicit ByteStream(const BlockReader& read)
      : read_(read), block_(std::make_unique<char[]>(kBlockSize)) {}

  // The next byte, not consumed; -1 at the end of input.
  int peek() {
    if (next_ == end_ && !refill()) return -1;
    // Going through unsigned char turns a byte such as 0xff into 255, which cannot be mistaken for
    // the -1 of the end.
    return static_cast<unsigned char>(*next_);
  }
  // REQUIRES: the peek before it gave a byte, or next_ would run past end_.
  void advance() { ++next_; }

 private:
  bool refill() {
    // After a read of 0 bytes the reader is not called again, and each later peek gives -1.
    if (ended_) return false;
    const std::size_t got = read_(block_.get(), kBlockSize);
    next_ = block_.get();
    end_ = next_ + got;
    ended_ = got == 0;
    return !ended_;
  }

  const BlockReader& read_;
  std::unique_ptr<char[]> block_;
  const char* next_ = nullptr;
  const char* end_ = nullptr;
  bool ended_ = false;
};

// The bytes of one item, kept up to one more than a message quotes.
class ItemText {
 public:
  void add(int c) {
    if (size_ < sizeof bytes_) bytes_[size_++] = static_cast<char>(c);
  }
  [[nodiscard]] bool full() const { return size_ == sizeof bytes_; }
  [[nodiscard]] std::string_view view() const { return {bytes_, size_}; }

 private:
  // The extra byte tells quoteSafely that the item was longer: 33 bytes exceed its limit of 32, so
  // it shows 32 and adds "...".
  char bytes_[kQuoteLimit + 1] = {};
  std::size_t size_ = 0;
};

enum class Scan { kInteger, kEnd, kNotAnInteger, kOutOfRange };

// Skips whitespace and reads one signed 32-bit integer into value.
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
  // A sign with no digit right after it ends up here too, so "- 5" is an error, not -5.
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
  // The negative side reaches one further: 2147483648 passes after a '-' and is out of range
  // without one.
  if (magnitude > kMaxPositive - (negative ? 0 : 1)) return Scan::kOutOfRange;
  // Negated in 64 bits, since 2147483648 itself does not fit in 32.
  const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
  // The item ends at the first byte that is not a digit, whitespace or not: "3-4" gives 3 here and
  // -4 at the next call.
  return Scan::kInteger;
}

std::string describe(InputError::Kind kind, std::int64_t index, std::int64_t count,
                     std::string_view text) {
  using Kind = InputError::Kind;
  const std::string item = index == 0
                               ? std::string("count")
                               : "value " + std::to_string(index) + " of " + std::to_string(count);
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
  }
  return item + " is malformed: " + quoteSafely(text);
}

}  // namespace

InputError::InputError(Kind kind, std::int64_t index, std::int64_t count, std::string_view text)
    : Failure(describe(kind, index, count, text)), kind_(kind), index_(index) {}

std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules /*rules*/) {
  using Kind = InputError::Kind;
  ByteStream in(read);
  std::int32_t count = 0;
  ItemText countText;
  switch (scanInteger(in, count, countText)) {
    case Scan::kEnd:
      return {};
    case Scan::kNotAnInteger:
      throw InputError(Kind::kNotAnInteger, 0, 0, countText.view());
    case Scan::kOutOfRange:
      // The scan left count unset, so a value is chosen that trips the matching check below:
      // "-4294967296" is reported as negative, "4294967296" as too large.
      count = countText.view().front() == '-' ? -1 : kMaxCount + 1;
      break;
    case Scan::kInteger:
      break;
  }
  if (count < 0) throw InputError(Kind::kNegativeCount, 0, 0, countText.view());
  if (count > kMaxCount) throw InputError(Kind::kCountTooLarge, 0, 0, countText.view());

  std::vector<std::int32_t> values;
  try {
    // The checks above keep count within 0 and kMaxCount, so the cast cannot wrap.
    values.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    throw Failure("not enough memory for a list of " + std::to_string(count) + " values");
  }
  for (std::int64_t index = 1; index <= count; ++index) {
    std::int32_t value = 0;
    ItemText text;
    const Scan scan = scanInteger(in, value, text);
    if (scan == Scan::kEnd) break;
    if (scan == Scan::kNotAnInteger)
      throw InputError(Kind::kNotAnInteger, index, count, text.view());
    if (scan == Scan::kOutOfRange) throw InputError(Kind::kOutOfRange, index, count, text.view());
    values.push_back(value);
  }
  // Input that ends early is filled up with zeros: a count of 5 followed by "1 2" gives 1 2 0 0 0.
  values.resize(static_cast<std::size_t>(count));
  return values;
}

}  // namespace catorder
