#include "tests/support/plain_reader.h"

#include <string>

namespace catorder::testing {
namespace {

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
  if (pos == input.size() || !isDigit(input[pos])) return Item::kNotANumber;
  digits.clear();
  while (pos < input.size() && isDigit(input[pos])) {
    if (!(digits.empty() && input[pos] == '0')) digits += input[pos];
    ++pos;
  }
  return Item::kNumber;
}

// The item's value when it fits in 12 digits, else nothing.
std::optional<std::int64_t> valueOf(bool negative, const std::string& digits) {
  if (digits.size() > 12) return std::nullopt;
  const std::int64_t magnitude = digits.empty() ? 0 : std::stoll(digits);
  return negative ? -magnitude : magnitude;
}

}  // namespace

PlainReading plainRead(std::string_view input, std::int64_t maxCount) {
  using Kind = InputError::Kind;
  PlainReading reading;
  std::size_t pos = 0;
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
  const std::optional<std::int64_t> count = valueOf(negative, digits);
  if (negative && (!count || *count < 0)) {
    reading.error = Kind::kNegativeCount;
    return reading;
  }
  if (!count || *count > 1073741823) {
    reading.error = Kind::kCountTooLarge;
    return reading;
  }
  reading.count = *count;
  if (*count > maxCount) return reading;
  for (std::int64_t index = 1; index <= *count; ++index) {
    const Item item = readItem(input, pos, negative, digits);
    if (item == Item::kEnd) break;
    if (item == Item::kNotANumber) {
      reading.error = Kind::kNotAnInteger;
      reading.errorIndex = index;
      return reading;
    }
    const std::optional<std::int64_t> value = valueOf(negative, digits);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) {
      reading.error = Kind::kOutOfRange;
      reading.errorIndex = index;
      return reading;
    }
    reading.values.push_back(static_cast<std::int32_t>(*value));
  }
  reading.values.resize(static_cast<std::size_t>(*count));
  return reading;
}

}  // namespace catorder::testing
