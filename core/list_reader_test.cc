/*
 * Checks readValues against a table of inputs, each paired with the values it must return or the
 * exact error it must throw. Each row is served through a reader that hands out limited pieces, so
 * a number or a sign can be split between two blocks, and the outcome must be the same at every
 * piece size. A separate test counts the reader's calls to show that reading stops once the last
 * value is complete. The readers hold a reference to their text, so the text must outlive them.
 */
#include "core/list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace catorder {
namespace {

using Kind = InputError::Kind;

// Serves text in pieces of at most piece bytes, as a pipe might.
BlockReader piecesOf(const std::string& text, std::size_t piece) {
  // The offset lives in the closure, so each new reader starts at the first byte and its calls
  // continue where the last one stopped.
  return [&text, piece, offset = std::size_t{0}](char* buf, std::size_t size) mutable {
    // With 11 bytes of text, a piece of 7 and a large buffer, the calls return 7, 4 and then 0,
    // the end of the input. The offset never passes text.size(), so the subtraction cannot wrap.
    const std::size_t count = std::min({piece, size, text.size() - offset});
    std::memcpy(buf, text.data() + offset, count);
    offset += count;
    return count;
  };
}

struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::int32_t> values;  // when the input is well formed
  std::optional<Kind> error;
  // 0 stands for the count itself and values are numbered from 1: the x in "3 1 x 2" has index 2.
  std::int64_t errorIndex = 0;
  std::string message;
};

ReadCase accepts(const char* name, std::string input, std::vector<std::int32_t> values) {
  return {name, std::move(input), std::move(values), std::nullopt, 0, ""};
}

ReadCase rejects(const char* name, std::string input, Kind kind, std::int64_t index,
                 std::string message) {
  return {name, std::move(input), {}, kind, index, std::move(message)};
}

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadValues : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadValues, WholeAndByteByByte) {
  const ReadCase& c = GetParam();
  // One byte at a time splits every token of two or more bytes, 7 splits some inputs inside a
  // number, and size() + 1 lets one call serve the whole input if the buffer has room.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.input.size() + 1}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << piece << " bytes");
    try {
      const std::vector<std::int32_t> values = readValues(piecesOf(c.input, piece));
      // Reached only when readValues returned, so a row that expects an error fails here.
      EXPECT_FALSE(c.error.has_value()) << "accepted, read " << values.size() << " values";
      EXPECT_EQ(values, c.values);
    } catch (const InputError& error) {
      // Must be an ASSERT: it leaves the test before *c.error is read from an empty optional.
      ASSERT_TRUE(c.error.has_value()) << "rejected: " << error.what();
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.index(), c.errorIndex);
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The rows come in pairs that fix a boundary. "1 1.5" is accepted because nothing after the last
// value is read, while "2 1.5 3" fails at value 2: value 1 ends at the point, so ".5" is what
// stands where the next value is due. Quoted text is cut after 32 characters, with the dots
// outside the quotes.
const ReadCase kReadCases[] = {
    // Well formed.
    accepts("Example", "5\n3 30 34 5 9", {3, 30, 34, 5, 9}),
    accepts("EmptyIsCountZero", "", {}),
    accepts("OnlyWhitespace", " \t\n\v\f\r", {}),
    accepts("CountZeroIgnoresTheRest", "0 5 x", {}),
    accepts("AllWhitespaceSeparates", "3\v1\f2\r\n\t3", {1, 2, 3}),
    accepts("MissingValuesAreZero", "3 1 2", {1, 2, 0}),
    accepts("MissingValuesAfterWhitespace", "3 1 2 \n", {1, 2, 0}),
    accepts("ValueEndsWhereDigitsEnd", "2 3-4", {3, -4}),
    accepts("SignsAndLeadingZeros", "+3 +1 -0 007", {1, 0, 7}),
    accepts("ManyLeadingZeros", "1 -0000000000000000000000000002147483648", {kMin}),
    accepts("Limits", "2 2147483647 -2147483648", {kMax, kMin}),
    accepts("TextAfterTheLastValueIsNotRead", "2 1 2 x 99999999999", {1, 2}),
    accepts("FractionAfterTheLastValue", "1 1.5", {1}),
    // Malformed count.
    rejects("CountNotANumber", "x", Kind::kNotAnInteger, 0, "count is not an integer: 'x'"),
    rejects("CountLoneMinus", "- 1", Kind::kNotAnInteger, 0, "count is not an integer: '-'"),
    rejects("CountDoubleSign", "--5", Kind::kNotAnInteger, 0, "count is not an integer: '--5'"),
    rejects("CountNegative", "-1 5", Kind::kNegativeCount, 0, "count is negative: '-1'"),
    rejects("CountNegativeBeyond32Bits", "-99999999999", Kind::kNegativeCount, 0,
            "count is negative: '-99999999999'"),
    rejects("CountAboveMaximum", "1073741824", Kind::kCountTooLarge, 0,
            "count is above the maximum of 1073741823: '1073741824'"),
    rejects("CountBeyond32Bits", "99999999999999999999", Kind::kCountTooLarge, 0,
            "count is above the maximum of 1073741823: '99999999999999999999'"),
    // Malformed values.
    rejects("ValueNotANumber", "3 1 x 2", Kind::kNotAnInteger, 2,
            "value 2 of 3 is not an integer: 'x'"),
    rejects("FractionWhereAValueIsDue", "2 1.5 3", Kind::kNotAnInteger, 2,
            "value 2 of 2 is not an integer: '.5'"),
    rejects("ValueLoneMinusAtEnd", "2 5 -", Kind::kNotAnInteger, 2,
            "value 2 of 2 is not an integer: '-'"),
    rejects("ValueDoubleSign", "2 --5", Kind::kNotAnInteger, 1,
            "value 1 of 2 is not an integer: '--5'"),
    rejects("ValueAboveRange", "1 2147483648", Kind::kOutOfRange, 1,
            "value 1 of 1 is outside the 32-bit range: '2147483648'"),
    rejects("ValueBelowRange", "2 0 -2147483649", Kind::kOutOfRange, 2,
            "value 2 of 2 is outside the 32-bit range: '-2147483649'"),
    rejects("ValueFarBeyondRange", "1 +00184467440737095516160", Kind::kOutOfRange, 1,
            "value 1 of 1 is outside the 32-bit range: '+00184467440737095516160'"),
    // Quoted text is made safe to print and cut short.
    rejects("ControlBytesEscaped", "2 1 \x1b[2J\xff", Kind::kNotAnInteger, 2,
            "value 2 of 2 is not an integer: '\\x1b[2J\\xff'"),
    rejects("LongTextCut", "1 " + std::string(100, 'a'), Kind::kNotAnInteger, 1,
            "value 1 of 1 is not an integer: '" + std::string(32, 'a') + "'..."),
    rejects("LongNumberCut", "1 " + std::string(40, '9'), Kind::kOutOfRange, 1,
            "value 1 of 1 is outside the 32-bit range: '" + std::string(32, '9') + "'..."),
};

INSTANTIATE_TEST_SUITE_P(Table, ReadValues, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& param) {
                           // GoogleTest uses this as the test's suffix, so each row's name must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST(ReadValues, StopsReadingAfterTheLastValue) {
  // The reader may look one byte past the last digit, but asks for no block after that.
  int calls = 0;
  const std::string text = "2 1 2 ";
  auto read = piecesOf(text, 1);
  const std::vector<std::int32_t> values = readValues([&](char* buf, std::size_t size) {
    ++calls;
    return read(buf, size);
  });
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2}));
  // The last digit is the fifth byte, and the sixth call brings the space that ends it. A seventh
  // call would mean that the reader went on after the list was complete.
  EXPECT_EQ(calls, 6);
}

}  // namespace
}  // namespace catorder
