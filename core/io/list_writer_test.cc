// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/list_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/base/failure.h"
#include "core/io/output_text.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

std::string writtenText(const std::vector<std::int32_t>& values, const WriteRules& rules = {}) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  writeValues(fd, values, rules);
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteValues, WritesDecimalTextsBackToBack) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(writtenText({}), "");
  EXPECT_EQ(writtenText({0, 0}), "00");
  EXPECT_EQ(writtenText({9, 5, 34, 3, 30}), "9534330");
  EXPECT_EQ(writtenText({2, -1, kMin}), "2-1-2147483648");
}

// The texts by std::to_chars, back to back.
std::string toCharsText(const std::vector<std::int32_t>& values) {
  std::string text;
  for (const std::int32_t value : values) {
    char digits[16];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  return text;
}

TEST(WriteValues, EveryLengthAndItsLimitsAsToChars) {
  // Each power of ten and its neighbours, both signs, and the limits of the type.
  std::vector<std::int32_t> values = {0, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    for (const std::int64_t value : {power - 1, power, power + 1, 2 * power - 1, 5 * power}) {
      if (value > std::numeric_limits<std::int32_t>::max()) continue;
      values.push_back(static_cast<std::int32_t>(value));
      values.push_back(static_cast<std::int32_t>(-value));
    }
  }
  EXPECT_EQ(writtenText(values), toCharsText(values));
  // Backwards too: a value that wrote past its end would be hidden by a longer one after it.
  std::reverse(values.begin(), values.end());
  EXPECT_EQ(writtenText(values), toCharsText(values));
  for (const std::int32_t value : values) EXPECT_EQ(writtenText({value}), toCharsText({value}));
}

TEST(WriteValues, LineBreakAtTheEnd) {
  EXPECT_EQ(writtenText({}, {.newline = true}), "\n");
  EXPECT_EQ(writtenText({9, 5, 34, 3, 30}, {.newline = true}), "9534330\n");
}

TEST(WriteValues, SeparatorBetweenEachTwoValues) {
  const WriteRules comma{.separator = ", "};
  EXPECT_EQ(writtenText({}, comma), "");
  EXPECT_EQ(writtenText({-7}, comma), "-7");
  EXPECT_EQ(writtenText({9, 5, -34}, comma), "9, 5, -34");
  EXPECT_EQ(writtenText({}, {.separator = ", ", .newline = true}), "\n");
  EXPECT_EQ(writtenText({9, 5, -34}, {.separator = " ", .newline = true}), "9 5 -34\n");

  // Separators across the ends of the buffer at many offsets, and one longer than the buffer.
  std::mt19937 random(8);
  const std::vector<std::int32_t> many =
      testing::randomValues(random, 30000, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
  const std::string longer(kOutputBufferSize + 3, '.');
  for (const bool newline : {false, true}) {
    // Separators of every length up to and past the longest that goes into blocks of values.
    for (const std::string& separator :
         {std::string(","), std::string("0"), std::string(", "), std::string(5, '-'),
          std::string(6, '-'), std::string(7, '-')}) {
      const WriteRules rules{.separator = separator, .newline = newline};
      EXPECT_EQ(writtenText(many, rules), testing::joinedText(many, rules)) << separator;
    }
    const WriteRules rules{.separator = longer, .newline = newline};
    EXPECT_EQ(writtenText({1, -2, 3}, rules), testing::joinedText({1, -2, 3}, rules));
  }
}

TEST(WriteValues, BufferEndsAtEveryOffsetInAValue) {
  // A few short values first shift where the longest texts meet the end of the buffer.
  for (std::size_t shift = 0; shift <= 11; ++shift) {
    SCOPED_TRACE(::testing::Message() << shift << " values of one digit first");
    std::vector<std::int32_t> values(shift, 7);
    values.resize(shift + 20000, std::numeric_limits<std::int32_t>::min());
    const std::string expected = toCharsText(values);
    EXPECT_EQ(writtenText(values), expected);
    EXPECT_EQ(writtenText(values, {.newline = true}), expected + "\n");
  }
}

TEST(WriteValues, LongListsSpanManyBuffers) {
  std::mt19937 random(7);
  const std::vector<std::int32_t> values =
      testing::randomValues(random, 300000, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(writtenText(values), testing::joinedText(values));
  // Every length, in random order.
  std::vector<std::int32_t> mixed(values.size());
  std::uniform_int_distribution<int> shift(0, 31);
  for (std::int32_t& value : mixed) {
    const auto bits = static_cast<std::uint32_t>(random());
    value = static_cast<std::int32_t>(bits >> shift(random));
    if ((bits & 1) != 0) value = ~value;
  }
  EXPECT_EQ(writtenText(mixed), toCharsText(mixed));
}

TEST(WriteValues, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  try {
    writeValues(fd, std::vector<std::int32_t>{1, 2, 3});
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "write error: No space left on device");
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
