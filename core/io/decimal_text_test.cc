// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/decimal_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace catorder {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Values whose digits take every four-digit group in each of a value's places, each power of
// ten and its neighbours, with both signs and the limits of the type: every lane of the word
// arithmetic sees each of its inputs.
std::vector<std::int32_t> valuesOfEveryGroup() {
  std::vector<std::int32_t> values = {0, kMin, kMax, kMin + 1};
  for (const std::int64_t high : {0, 1, 9, 10, 20, 21}) {
    for (std::int64_t group = 0; group < 10000; ++group) {
      const std::int64_t value = high * 100000000 + group * 10001;
      if (value > kMax) continue;
      values.push_back(static_cast<std::int32_t>(value));
      values.push_back(static_cast<std::int32_t>(-value));
    }
  }
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (const std::int64_t value : {power - 1, power, power + 1}) {
      values.push_back(static_cast<std::int32_t>(value));
      values.push_back(static_cast<std::int32_t>(-value));
    }
  }
  return values;
}

std::string toCharsText(std::int32_t value) {
  char text[16];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// Where two long texts first differ, and what each has there: a whole text would fill the log.
std::string firstDifference(const std::string& written, const std::string& expected) {
  const auto at = static_cast<std::size_t>(
      std::mismatch(written.begin(), written.end(), expected.begin(), expected.end()).first -
      written.begin());
  return "at byte " + std::to_string(at) + ": '" + written.substr(at, 24) + "', not '" +
         expected.substr(at, 24) + "'";
}

TEST(WriteDecimalValue, AsToCharsAndWithinTheLongestText) {
  for (const std::int32_t value : valuesOfEveryGroup()) {
    char text[12];
    text[11] = '#';
    const char* const end = writeDecimalValue(text, value);
    ASSERT_EQ(std::string(text, static_cast<std::size_t>(end - text)), toCharsText(value));
    ASSERT_EQ(text[11], '#') << value;
  }
}

#ifdef CATORDER_WIDE_DECIMALS
TEST(DecimalBlocks, AsToCharsEachAfterTheSeparator) {
  if (!wideDecimalsSupported()) GTEST_SKIP() << "no AVX-512 here";
  std::vector<std::int32_t> values = valuesOfEveryGroup();
  values.resize(values.size() / DecimalBlocks::kValues * DecimalBlocks::kValues);
  const std::size_t blocks = values.size() / DecimalBlocks::kValues;
  // Separators of every length that a block takes, and ones of the bytes that a value's text
  // is made of.
  for (const std::string separator : {"", ",", "\n", "0", "-", ", ", "--", "abcde", "00000"}) {
    std::string expected;
    for (const std::int32_t value : values) expected += separator + toCharsText(value);
    std::string room(blocks * DecimalBlocks::kRoom + 1, '#');
    const char* const end = DecimalBlocks(separator)(room.data(), values.data(), blocks);
    const std::string written = room.substr(0, static_cast<std::size_t>(end - room.data()));
    EXPECT_TRUE(written == expected)
        << "'" << separator << "' " << firstDifference(written, expected);
    EXPECT_EQ(room.back(), '#') << separator;
  }
}
#endif

}  // namespace
}  // namespace catorder
