/*
 * Works out expected orders and outputs from the decimal texts of values, and builds the input
 * lists to try them on. The comparisons join two numbers both ways round and compare the results
 * as text, so they need no integer wide enough for the joined number. The arranging functions sort
 * or permute whole values and then join them into one string. The generators draw from an engine
 * that the caller passes in and advances, so the values depend on its seed and on the order of
 * calls. Nothing else is kept between calls.
 */
#include "tests/support/arrangement.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <limits>

#include "core/order/concat_key.h"

namespace catorder::testing {

std::string joinedText(const std::vector<std::int32_t>& values) {
  std::string text;
  for (const std::int32_t value : values) text += std::to_string(value);
  return text;
}

// The separator goes in before each value but the first, so an empty list gives only the line
// break, if one is asked for.
std::string joinedText(const std::vector<std::int32_t>& values, const WriteRules& rules) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += rules.separator;
    text += std::to_string(values[i]);
  }
  if (rules.newline) text += '\n';
  return text;
}

// from_chars stops at the first character that can't continue the number, which is how a negative
// b drops out: 12 and -3 join to "12-3" and give 12. A result too large for Key comes back as an
// error: for 32 bits, 214748364 and 7 fit, while 214748364 and 8 give an empty result.
template <class Key>
std::optional<Key> textKey(std::int32_t a, std::int32_t b) {
  const std::string text = std::to_string(a) + std::to_string(b);
  Key key = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
  if (error != std::errc()) return std::nullopt;
  return key;
}

// The template's body is in this source file, so other files can link only against the key types
// instantiated here. A new key type needs its own line.
template std::optional<std::int64_t> textKey<std::int64_t>(std::int32_t, std::int32_t);
template std::optional<std::int32_t> textKey<std::int32_t>(std::int32_t, std::int32_t);

namespace {

// The longest prefix of text that reads as an integer: an optional minus sign and digits.
std::string integerPrefix(const std::string& text) {
  // A minus sign counts only in first place; a later one, from a negative second value, ends the
  // prefix.
  std::size_t end = text[0] == '-' ? 1 : 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(0, end);
}

// The digits of a magnitude without leading zeros ("0" stays "0").
std::string magnitudeDigits(const std::string& digits) {
  // Leading zeros arise when the first value is 0: 0 and 12 join to "012", which must compare as
  // 12.
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

// With leading zeros gone, the longer text is the larger number, and texts of equal length compare
// digit by digit. Without the length test "9" would come after "12".
bool magnitudeLess(const std::string& x, const std::string& y) {
  const std::string mx = magnitudeDigits(x);
  const std::string my = magnitudeDigits(y);
  return mx.size() != my.size() ? mx.size() < my.size() : mx < my;
}

bool integerTextLess(const std::string& x, const std::string& y) {
  const bool xNegative = x[0] == '-';
  const bool yNegative = y[0] == '-';
  if (xNegative != yNegative) return xNegative;
  // Of two negative numbers the one with the larger magnitude is less, so the arguments change
  // places: -12 is less than -3 because 3 is less than 12.
  if (xNegative) return magnitudeLess(y.substr(1), x.substr(1));
  return magnitudeLess(x, y);
}

}  // namespace

// For 30 and 3 it compares 303 with 330, so 30 is less than 3. For -1 and -2 the prefixes are -1
// and -2 themselves.
bool textLessWide(std::int32_t a, std::int32_t b) {
  const std::string keyOne = integerPrefix(std::to_string(a) + std::to_string(b));
  const std::string keyTwo = integerPrefix(std::to_string(b) + std::to_string(a));
  return integerTextLess(keyOne, keyTwo);
}

std::string largestByBruteForce(std::vector<std::int32_t> values) {
  // next_permutation returns false after the last order in sorting sequence, so only a sorted
  // start visits them all. Equal values don't produce repeated orders. The number of orders grows
  // factorially, so keep the lists short.
  std::sort(values.begin(), values.end());
  std::string best;
  do {
    // All orders give texts of one length, so comparing texts compares numbers.
    best = std::max(best, joinedText(values));
  } while (std::next_permutation(values.begin(), values.end()));
  return best;
}

std::string arrangedByStrings(const std::vector<std::int32_t>& values) {
  return arrangedByStrings(values, Writing{});
}

// The values 0, -3, -5, 5, 10, 2 become 5, 2, 10, 0, -3, -5, or in reverse -5, -3, 0, 10, 2, 5.
// The signs are sorted apart because s + t compares as a number only for texts without a minus
// sign.
std::string arrangedByStrings(const std::vector<std::int32_t>& values, const Writing& how) {
  std::vector<std::string> texts;
  std::vector<std::int32_t> negatives;
  for (const std::int32_t value : values) {
    if (value >= 0) {
      texts.push_back(std::to_string(value));
    } else {
      negatives.push_back(value);
    }
  }
  std::vector<std::string> written;
  if (how.reverse) {
    std::sort(negatives.begin(), negatives.end());
    for (const std::int32_t value : negatives) written.push_back(std::to_string(value));
    std::sort(texts.begin(), texts.end(),
              [](const std::string& s, const std::string& t) { return s + t < t + s; });
    written.insert(written.end(), texts.begin(), texts.end());
  } else {
    std::sort(texts.begin(), texts.end(),
              [](const std::string& s, const std::string& t) { return s + t > t + s; });
    std::sort(negatives.begin(), negatives.end(), std::greater<>());
    written = texts;
    for (const std::int32_t value : negatives) written.push_back(std::to_string(value));
  }
  return joinedWith(written, how.separator);
}

std::string joinedWith(const std::vector<std::string>& texts, const std::string& separator) {
  std::string result;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) result += separator;
    result += texts[i];
  }
  return result;
}

std::vector<std::int32_t> craftedDeepInput(const std::vector<std::int32_t>& bestFirst) {
  // Replays the partition sort on slots: in the range [k, size - 1] the middle slot receives the
  // k-th best value; the partition then swaps it to position k and goes on with [k + 1, size - 1].
  const std::size_t size = bestFirst.size();
  // slotAt[p] is the input index of the value that the replayed swaps have brought to position p.
  // It stays a permutation, so each input slot is filled exactly once.
  std::vector<std::size_t> slotAt(size);
  for (std::size_t i = 0; i < size; ++i) slotAt[i] = i;
  std::vector<std::int32_t> input(size);
  for (std::size_t k = 0; k < size; ++k) {
    // For four values the middles are 1, 2, 2, 3, and the input becomes third, first, second,
    // fourth best. An empty list never gets here, so size - 1 can't wrap around.
    const std::size_t middle = k + (size - 1 - k) / 2;
    input[slotAt[middle]] = bestFirst[k];
    std::swap(slotAt[k], slotAt[middle]);
  }
  return input;
}

// Both bounds are inclusive, and low must not exceed high.
std::vector<std::int32_t> randomValues(std::mt19937& random, std::size_t count, std::int32_t low,
                                       std::int32_t high) {
  std::uniform_int_distribution<std::int32_t> pick(low, high);
  std::vector<std::int32_t> values(count);
  for (std::int32_t& value : values) value = pick(random);
  return values;
}

std::vector<std::vector<std::int32_t>> radixSortShapes(std::mt19937& random) {
  std::vector<std::vector<std::int32_t>> lists = {
      {},
      {7},
      {3, 30, 34, 5, 9},
      {12, 1212, 121212, 12, 0, 0, 1212, -1, 121, 12121, -1, 0},
      {0, -3, -5, 5, 10, 2},
  };
  for (const std::size_t size : {100UL, 70000UL}) {
    lists.push_back(randomValues(random, size, -999999999, 999999999));
    lists.push_back(randomValues(random, size, 100000000, 999999999));
    lists.push_back(randomValues(random, size, 0, 9999));
    lists.push_back(randomValues(random, size, 0, 99));
    lists.push_back(randomValues(random, size, -50, 50));
  }
  // One equivalent family and near ties, far more than one buffer holds: the spreading must
  // reach down to the lowest bits, and equal keys must end it.
  const std::vector<std::int32_t> family = {1,         11,       111,      1111,      11111,
                                            111111,    1111111,  11111111, 111111111, 111111112,
                                            111111110, 11111112, 1111112,  -1,        -11};
  std::vector<std::int32_t> nearTies(200000);
  // The upper bound is inclusive, hence the last index and not the size.
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : nearTies) value = family[pick(random)];
  lists.push_back(nearTies);
  lists.push_back(std::vector<std::int32_t>(100000, 5));
  lists.push_back(std::vector<std::int32_t>(100000, -5));
  // Arranged already, and in the reverse order.
  std::vector<std::int32_t> arranged = randomValues(random, 100000, -999999999, 999999999);
  // The swapped arguments sort in descending order of Less, so the largest comes first.
  std::sort(arranged.begin(), arranged.end(),
            [](std::int32_t a, std::int32_t b) { return Less<Key64>(b, a); });
  lists.push_back(arranged);
  lists.emplace_back(arranged.rbegin(), arranged.rend());
  return lists;
}

std::int32_t valueOfAnyLength(std::mt19937& random) {
  if (random() % 2 == 0) {
    return std::uniform_int_distribution<std::int32_t>(
        std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())(random);
  }
  const int length = std::uniform_int_distribution<int>(1, 10)(random);
  std::int64_t low = 1;
  for (int i = 1; i < length; ++i) low *= 10;
  // The bounds are 64 bits wide because ten digits would reach 9999999999; the cap brings that
  // down to 2147483647. Three digits give 100 to 999.
  const std::int64_t high =
      std::min<std::int64_t>(low * 10 - 1, std::numeric_limits<std::int32_t>::max());
  // Zero joins the one-digit values only after high is computed; an earlier change would make high
  // -1.
  if (length == 1) low = 0;
  std::int64_t value = std::uniform_int_distribution<std::int64_t>(low, high)(random);
  // Negation stays in range since value is at most 2147483647. The 32-bit minimum can come only
  // from the uniform branch above.
  if (random() % 2 == 0) value = -value;
  return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> boundaryValues() {
  std::vector<std::int32_t> values = {
      0,          1,         2,         3,          7,          8,          9,
      12,         30,        34,        121,        1212,       12121,      121212,
      1212121212, 21474,     21475,     99999,      147483647,  147483648,  214748364,
      922337203,  922337204, 999999999, 2147483646, 2147483647, 1000000001, 1010101010,
      1111111111, 111111111, 11111111,  999999998,  989898989,  1979797979};
  // The counter is 64 bits wide because the step after 1000000000 would overflow 32 bits. Some
  // values, such as 9 and 999999999, are already in the list and appear twice.
  for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
    values.push_back(static_cast<std::int32_t>(power - 1));
    values.push_back(static_cast<std::int32_t>(power));
    values.push_back(static_cast<std::int32_t>(power + 1));
  }
  // The size is taken before the negatives are appended; a loop up to the growing size would go on
  // negating its own additions.
  const std::size_t nonNegative = values.size();
  for (std::size_t i = 0; i < nonNegative; ++i) {
    if (values[i] != 0) values.push_back(-values[i]);
  }
  // The minimum has no positive 32-bit counterpart, so the loop above can't produce it.
  values.push_back(std::numeric_limits<std::int32_t>::min());
  values.push_back(std::numeric_limits<std::int32_t>::min() + 1);
  return values;
}

}  // namespace catorder::testing
