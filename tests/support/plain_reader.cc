/*
 * Parses a whole input into 32-bit values, or into one error with the index and text of the item
 * at fault. plainRead moves a single cursor through the input: readItem cuts out an item, valueOf
 * turns its digits into a number, and readValue checks the range and appends. Errors found on the
 * way replace the whole reading through failed, so no values are returned beside an error.
 */
#include "tests/support/plain_reader.h"

namespace catorder::testing {
namespace {

bool isSpace(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Item { kNumber, kEnd, kNotANumber };

// One item as read: its sign, its digits without leading zeros, and its text.
struct ItemRead {
  Item item = Item::kEnd;
  bool negative = false;
  std::string digits;
  std::string text;  // a number's sign and digits; anything else up to the next whitespace
};

ItemRead readItem(std::string_view input, std::size_t& pos) {
  ItemRead read;
  while (pos < input.size() && isSpace(input[pos])) ++pos;
  if (pos == input.size()) return read;
  const std::size_t start = pos;
  if (input[pos] == '+' || input[pos] == '-') {
    read.negative = input[pos] == '-';
    ++pos;
  }
  // Skips to the next whitespace so that the error text holds the whole item, such as "-x9". In
  // "12abc" the number "12" ends at the letter, and "abc" is then read as an item of its own.
  if (pos == input.size() || !isDigit(input[pos])) {
    while (pos < input.size() && !isSpace(input[pos])) ++pos;
    read.item = Item::kNotANumber;
    read.text = input.substr(start, pos - start);
    return read;
  }
  while (pos < input.size() && isDigit(input[pos])) {
    if (!(read.digits.empty() && input[pos] == '0')) read.digits += input[pos];
    ++pos;
  }
  read.item = Item::kNumber;
  read.text = input.substr(start, pos - start);
  return read;
}

// The item's value when it fits in 12 digits, else nothing.
std::optional<std::int64_t> valueOf(const ItemRead& read) {
  // Leading zeros are already gone, so the limit is on significant digits. It keeps std::stoll in
  // range while still covering each 32-bit value.
  if (read.digits.size() > 12) return std::nullopt;
  const std::int64_t magnitude = read.digits.empty() ? 0 : std::stoll(read.digits);
  return read.negative ? -magnitude : magnitude;
}

PlainReading failed(InputError::Kind kind, std::int64_t index, std::string text) {
  // Starts from an empty reading, so values and the count collected so far are gone after a
  // failure.
  PlainReading reading;
  reading.error = kind;
  reading.errorIndex = index;
  reading.errorText = std::move(text);
  return reading;
}

// Reads the index-th value into reading, or fails it; false at the end of the input.
bool readValue(std::string_view input, std::size_t& pos, std::int64_t index,
               PlainReading& reading) {
  using Kind = InputError::Kind;
  const ItemRead read = readItem(input, pos);
  if (read.item == Item::kEnd) return false;
  if (read.item == Item::kNotANumber) {
    reading = failed(Kind::kNotAnInteger, index, read.text);
    return false;
  }
  const std::optional<std::int64_t> value = valueOf(read);
  // The bounds are tested in 64 bits, before the cast: 2147483647 passes and 2147483648 fails.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) {
    reading = failed(Kind::kOutOfRange, index, read.text);
    return false;
  }
  reading.values.push_back(static_cast<std::int32_t>(*value));
  return true;
}

}  // namespace

PlainReading plainRead(std::string_view input, std::int64_t maxCount, ReadRules rules,
                       std::int64_t maxValues) {
  using Kind = InputError::Kind;
  PlainReading reading;
  std::size_t pos = 0;
  if (!rules.counted) {
    for (std::int64_t index = 1; readValue(input, pos, index, reading); ++index) {
      // Checked after a successful read: with maxValues 3, exactly three values are accepted, and
      // a fourth fails with index 4. A malformed fourth item keeps its own error instead.
      if (index > maxValues) return failed(Kind::kTooManyValues, index, "");
    }
    return reading;
  }
  const ItemRead countRead = readItem(input, pos);
  switch (countRead.item) {
    case Item::kEnd:
      return reading;
    case Item::kNotANumber:
      return failed(Kind::kNotAnInteger, 0, countRead.text);
    case Item::kNumber:
      break;
  }
  const std::optional<std::int64_t> count = valueOf(countRead);
  // A negative count too long for valueOf has no value but is still reported as negative, not as
  // too large. "-0" gives 0 and is accepted.
  if (countRead.negative && (!count || *count < 0)) {
    return failed(Kind::kNegativeCount, 0, countRead.text);
  }
  if (!count || *count > kMaxCount) return failed(Kind::kCountTooLarge, 0, countRead.text);
  // Set before the maxCount test, so a caller can see which count stopped the reading.
  reading.count = *count;
  if (*count > maxCount) return reading;
  for (std::int64_t index = 1; index <= *count; ++index) {
    if (!readValue(input, pos, index, reading)) {
      if (reading.error) return reading;
      if (rules.strict) return failed(Kind::kInputEnds, index, "");
      break;
    }
  }
  // Without strict, missing values become 0: "3 5" gives 5, 0, 0.
  reading.values.resize(static_cast<std::size_t>(*count));
  if (rules.strict) {
    const ItemRead after = readItem(input, pos);
    // The first item past the list is number count + 1, whether it is a number or not.
    if (after.item != Item::kEnd) return failed(Kind::kTextAfterValues, *count + 1, after.text);
  }
  return reading;
}

}  // namespace catorder::testing
