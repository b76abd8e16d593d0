/*
 * Parses a whole input with one cursor, pos, that readItem moves forward and plainReadLong hands
 * from the count to the values. readItem splits off a sign and digits, readValue turns that into a
 * text or an error, and plainReadLong applies the count and strictness rules around them. Values
 * stay as texts, so their length is bounded by kMaxLongDigits and not by an integer type.
 */
#include "tests/support/plain_long_reader.h"

#include "core/order/long_list.h"

namespace catorder::testing {
namespace {

using Kind = LongInputError::Kind;

bool isSpace(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class Item { kNumber, kEnd, kNotANumber };

// Reads one item at pos: its sign and its digits without leading zeros.
Item readItem(std::string_view input, std::size_t& pos, bool& negative, std::string& digits) {
  while (pos < input.size() && isSpace(input[pos])) ++pos;
  if (pos == input.size()) return Item::kEnd;
  negative = false;
  if (input[pos] == '+' || input[pos] == '-') {
    negative = input[pos] == '-';
    ++pos;
  }
  // A sign must be followed directly by a digit, so "-" alone and "- 5" are both not numbers.
  if (pos == input.size() || !isDigit(input[pos])) return Item::kNotANumber;
  digits.clear();
  while (pos < input.size() && isDigit(input[pos])) {
    // Zeros are dropped only while digits is empty: "007" gives "7" and "000" gives "", which
    // callers take as zero.
    if (!(digits.empty() && input[pos] == '0')) digits += input[pos];
    ++pos;
  }
  return Item::kNumber;
}

// Reads the value at pos into reading; false at the end of the input or on an error.
bool readValue(std::string_view input, std::size_t& pos, std::int64_t index,
               PlainLongReading& reading) {
  bool negative = false;
  std::string digits;
  const Item item = readItem(input, pos, negative, digits);
  if (item == Item::kEnd) return false;
  if (item == Item::kNotANumber) {
    reading.error = Kind::kNotAnInteger;
  } else if (digits.size() > kMaxLongDigits) {
    reading.error = Kind::kTooManyDigits;
  } else {
    // Zero loses its sign here, so "-0" is stored as "0".
    reading.texts.push_back(digits.empty() ? "0" : (negative ? "-" : "") + digits);
    return true;
  }
  reading.errorIndex = index;
  return false;
}

}  // namespace

PlainLongReading plainReadLong(std::string_view input, ReadRules rules, std::int64_t maxCount) {
  PlainLongReading reading;
  std::size_t pos = 0;
  if (!rules.counted) {
    for (std::int64_t index = 1;; ++index) {
      // Checked before the next read: with maxCount 3, three values are kept and the reading stops
      // with count 4, whether or not more input follows.
      if (index > maxCount) {
        reading.count = index;
        return reading;
      }
      if (!readValue(input, pos, index, reading)) break;
    }
    // Values read before the bad item are dropped, so an error comes with no texts.
    if (reading.error) reading.texts.clear();
    return reading;
  }
  bool negative = false;
  std::string digits;
  switch (readItem(input, pos, negative, digits)) {
    case Item::kEnd:
      return reading;
    case Item::kNotANumber:
      reading.error = Kind::kNotAnInteger;
      return reading;
    case Item::kNumber:
      break;
  }
  // A count of "-0" has empty digits and passes as zero.
  if (negative && !digits.empty()) {
    reading.error = Kind::kNegativeCount;
    return reading;
  }
  // The length test comes first so that std::stoll sees at most 12 digits and cannot overflow.
  if (digits.size() > 12 || (digits.empty() ? 0 : std::stoll(digits)) > 1073741823) {
    reading.error = Kind::kCountTooLarge;
    return reading;
  }
  const std::int64_t count = digits.empty() ? 0 : std::stoll(digits);
  reading.count = count;
  if (count > maxCount) return reading;
  for (std::int64_t index = 1; index <= count; ++index) {
    // A false result without an error means that the input ended before item index.
    if (readValue(input, pos, index, reading)) continue;
    if (reading.error) {
      reading.texts.clear();
      return reading;
    }
    if (rules.strict) {
      reading.texts.clear();
      reading.error = Kind::kEndsEarly;
      reading.errorIndex = index;
      return reading;
    }
    break;
  }
  // A short list is filled up with zeros when not strict: "3 5" gives "5", "0", "0". In strict
  // mode all values are present by now and the size does not change.
  reading.texts.resize(static_cast<std::size_t>(count), "0");
  if (rules.strict) {
    while (pos < input.size() && isSpace(input[pos])) ++pos;
    if (pos < input.size()) {
      reading.texts.clear();
      reading.error = Kind::kTextAfterTheEnd;
      reading.errorIndex = count;
    }
  }
  return reading;
}

}  // namespace catorder::testing
