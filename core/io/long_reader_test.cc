// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/order/long_order.h"
#include "tests/support/long_arrangement.h"
#include "tests/support/plain_long_reader.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

using testing::textInPieces;

using Kind = LongInputError::Kind;
using testing::textsOf;

// Tests readLongValues against a table of inputs with their outcomes written out, and against
// plainReadLong on generated input. The text comes through textInPieces, in pieces from one byte
// to the whole input, so that a count, sign or value can be cut at the end of a block. Values are
// compared as the texts textsOf gives; for malformed input the kind and index of the
// LongInputError are compared, and in the table its message too. One more test counts the calls
// made to the block source. The generators have fixed seeds, so a failing input comes again on the
// next run.
constexpr ReadRules kCounted{};
// With strict, "3 1 2" is an error and so is text after the last value; with kCounted the same
// input reads as 1, 2, 0 and text after the values is left unread.
constexpr ReadRules kStrict{.counted = true, .strict = true};
// The first number is then a value like the others, and the end of the input ends the list: "3 30
// -34" is three values.
constexpr ReadRules kNoCount{.counted = false};

// A row expects one of two outcomes: error is empty and texts holds the values, or error is set
// and errorIndex and message are compared as well. Rows are built by accepts and rejects, which
// leave the other outcome's fields empty.
struct LongReadCase {
  const char* name;
  std::string input;
  ReadRules rules;
  std::vector<std::string> texts;  // when the input is well formed
  std::optional<Kind> error;
  // Numbered as LongInputError::index is: in "3 1 x 2" the bad item has index 2, because the
  // leading 3 is the count, item 0.
  std::int64_t errorIndex = 0;
  std::string message;
};

LongReadCase accepts(const char* name, std::string input, ReadRules rules,
                     std::vector<std::string> texts) {
  return {name, std::move(input), rules, std::move(texts), std::nullopt, 0, ""};
}

LongReadCase rejects(const char* name, std::string input, ReadRules rules, Kind kind,
                     std::int64_t index, std::string message) {
  return {name, std::move(input), rules, {}, kind, index, std::move(message)};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LongReadCase. It prints the name alone, as some inputs run to a million digits.
void PrintTo(const LongReadCase& c, std::ostream* os) { *os << c.name; }

class ReadLongValues : public ::testing::TestWithParam<LongReadCase> {};

// An exception other than LongInputError is not caught here and fails the test, so a row that
// expects an error passes only with that exact type.
TEST_P(ReadLongValues, WholeAndInPieces) {
  const LongReadCase& c = GetParam();
  // One-byte pieces put a block's end between every two bytes. The last size takes the input in
  // one piece, and its + 1 keeps the size above zero for an empty input.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.input.size() + 1}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << piece << " bytes");
    try {
      const LongList list = readLongValues(textInPieces(c.input, piece), c.rules);
      EXPECT_FALSE(c.error.has_value()) << "accepted, read " << list.size() << " values";
      EXPECT_EQ(textsOf(list), c.texts);
    } catch (const LongInputError& error) {
      // This has to be an ASSERT: it leaves the test before *c.error is read from an empty
      // optional.
      ASSERT_TRUE(c.error.has_value()) << "rejected: " << error.what();
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.index(), c.errorIndex);
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// A value of exactly the most digits allowed, behind leading zeros, which do not count.
const std::string kLongest = "1" + std::string(kMaxLongDigits - 1, '7');

// The rows use kLongest, which must stay defined above them, since both are initialised at run
// time in the order they stand. It marks the limit from both sides: MostDigits puts three zeros
// before it and is accepted, while TooManyDigits puts a 2 before it, making one counted digit too
// many.
const LongReadCase kLongReadCases[] = {
    // Well formed, with a count.
    accepts("Example", "5\n3 30 34 5 9", kCounted, {"3", "30", "34", "5", "9"}),
    accepts("BeyondAnyWidth", "3 18446744073709551616 9 -99999999999999999999", kCounted,
            {"18446744073709551616", "9", "-99999999999999999999"}),
    accepts("EmptyIsCountZero", "", kCounted, {}),
    accepts("OnlyWhitespace", " \t\n\v\f\r", kCounted, {}),
    accepts("CountZeroIgnoresTheRest", "0 5 x", kCounted, {}),
    accepts("AllWhitespaceSeparates", "3\v1\f2\r\n\t3", kCounted, {"1", "2", "3"}),
    accepts("MissingValuesAreZero", "3 1 2 \n", kCounted, {"1", "2", "0"}),
    accepts("ValueEndsWhereDigitsEnd", "2 3-4", kCounted, {"3", "-4"}),
    accepts("LeadingZerosDropped", "5 007 -0 +000 -000123 +5", kCounted,
            {"7", "0", "0", "-123", "5"}),
    accepts("TextAfterTheLastValueIsNotRead", "2 1 2 x", kCounted, {"1", "2"}),
    accepts("MostDigits", "1 000" + kLongest, kCounted, {kLongest}),
    // Malformed count.
    rejects("CountNotANumber", "x", kCounted, Kind::kNotAnInteger, 0,
            "count is not an integer: 'x'"),
    rejects("CountLoneMinus", "- 1", kCounted, Kind::kNotAnInteger, 0,
            "count is not an integer: '-'"),
    rejects("CountDoubleSign", "--5", kCounted, Kind::kNotAnInteger, 0,
            "count is not an integer: '--5'"),
    rejects("CountNegative", "-1 5", kCounted, Kind::kNegativeCount, 0, "count is negative: '-1'"),
    rejects("CountAboveMaximum", "1073741824", kCounted, Kind::kCountTooLarge, 0,
            "count is above the maximum of 1073741823: '1073741824'"),
    rejects("CountBeyond32Bits", "99999999999999999999", kCounted, Kind::kCountTooLarge, 0,
            "count is above the maximum of 1073741823: '99999999999999999999'"),
    // Malformed values.
    rejects("ValueNotANumber", "3 1 x 2", kCounted, Kind::kNotAnInteger, 2,
            "value 2 of 3 is not an integer: 'x'"),
    rejects("LetterAfterDigits", "3 12a 4", kCounted, Kind::kNotAnInteger, 2,
            "value 2 of 3 is not an integer: 'a'"),
    rejects("ValueLoneMinusAtEnd", "2 5 -", kCounted, Kind::kNotAnInteger, 2,
            "value 2 of 2 is not an integer: '-'"),
    rejects("ValueDoubleSign", "2 --5", kCounted, Kind::kNotAnInteger, 1,
            "value 1 of 2 is not an integer: '--5'"),
    rejects("TooManyDigits", "3 1 2" + kLongest + " 3", kCounted, Kind::kTooManyDigits, 2,
            "value 2 of 3 has more than 1000000 digits"),
    rejects("ControlBytesEscaped", "2 1 \x1b[2J\xff", kCounted, Kind::kNotAnInteger, 2,
            "value 2 of 2 is not an integer: '\\x1b[2J\\xff'"),
    rejects("LongTextCut", "1 -" + std::string(100, 'a'), kCounted, Kind::kNotAnInteger, 1,
            "value 1 of 1 is not an integer: '-" + std::string(31, 'a') + "'..."),
    // With a count, checked closely.
    accepts("StrictExact", "3 1 2 3 \n", kStrict, {"1", "2", "3"}),
    accepts("StrictEmpty", "", kStrict, {}),
    rejects("StrictEndsEarly", "3 1 2", kStrict, Kind::kEndsEarly, 3,
            "input ends after 2 of 3 values"),
    rejects("StrictTextAfter", "3 1 2 3 4", kStrict, Kind::kTextAfterTheEnd, 3,
            "unexpected text after value 3 of 3: '4'"),
    rejects("StrictTextRightAfterDigits", "1 5x y", kStrict, Kind::kTextAfterTheEnd, 1,
            "unexpected text after value 1 of 1: 'x'"),
    rejects("StrictQuotesTheNextItemOnly", "1 5 -12+2", kStrict, Kind::kTextAfterTheEnd, 1,
            "unexpected text after value 1 of 1: '-12'"),
    rejects("StrictTextAfterCountZero", "0 4", kStrict, Kind::kTextAfterTheEnd, 0,
            "unexpected text after the count: '4'"),
    // Without a count.
    accepts("NoCountReadsToTheEnd", "3 30 -34\n", kNoCount, {"3", "30", "-34"}),
    accepts("NoCountEmpty", " ", kNoCount, {}),
    rejects("NoCountNamesThePositionOnly", "1 x", kNoCount, Kind::kNotAnInteger, 2,
            "value 2 is not an integer: 'x'"),
    rejects("NoCountTooManyDigits", "1 2" + kLongest, kNoCount, Kind::kTooManyDigits, 2,
            "value 2 has more than 1000000 digits"),
};

INSTANTIATE_TEST_SUITE_P(Table, ReadLongValues, ::testing::ValuesIn(kLongReadCases),
                         [](const ::testing::TestParamInfo<LongReadCase>& param) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // in the table and made of letters and digits only.
                           return std::string(param.param.name);
                         });

TEST(ReadLongValuesTest, StopsReadingAfterTheLastValue) {
  // The reader may look one byte past the last digit, but asks for no block after that.
  int calls = 0;
  // The space at the end gives the reader a byte that ends the last value, so it need not meet the
  // end of the input to know the value is complete.
  const std::string text = "2 1 2 ";
  auto read = textInPieces(text, 1);
  const LongList list = readLongValues([&](char* buf, std::size_t size) {
    ++calls;
    return read(buf, size);
  });
  EXPECT_EQ(textsOf(list), (std::vector<std::string>{"1", "2"}));
  // One call for each of the six bytes: the sixth brings the space after the last 2. A seventh
  // would mean that the reader asked for more after the count was met.
  EXPECT_EQ(calls, 6);
}

TEST(ReadLongValuesTest, AgreesWithThePlainReaderOnRandomInput) {
  // Few distinct bytes, so that signs, zeros, separators and stray text meet in every way.
  const std::string alphabet = "0000123456789  \n--+x";
  std::mt19937 random(13);
  // Both bounds are inclusive, hence the - 1. A byte repeated in the alphabet is drawn more often:
  // '0' has four places of twenty, 'x' one.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int round = 0; round < 3000; ++round) {
    // Counts run from 0 to 11 while up to 40 random bytes follow, so lists come out too short,
    // exact and too long. Under kNoCount this number is simply the first value.
    std::string input = std::to_string(round % 12) + " ";
    for (std::size_t i = length(random); i > 0; --i) input += alphabet[pick(random)];
    for (const ReadRules rules : {kCounted, kStrict, kNoCount}) {
      SCOPED_TRACE(::testing::Message()
                   << "'" << input << "' counted " << rules.counted << " strict " << rules.strict);
      const testing::PlainLongReading expected = testing::plainReadLong(input, rules, 100);
      try {
        const LongList list =
            readLongValues(textInPieces(input, static_cast<std::size_t>(round % 5 + 1)), rules);
        // The ASSERTs end the test at the first disagreement, with the input and rules in the
        // trace, rather than reporting thousands of rounds.
        ASSERT_FALSE(expected.error.has_value());
        ASSERT_EQ(textsOf(list), expected.texts);
      } catch (const LongInputError& error) {
        ASSERT_TRUE(expected.error.has_value()) << error.what();
        ASSERT_EQ(error.kind(), *expected.error) << error.what();
        ASSERT_EQ(error.index(), expected.errorIndex) << error.what();
      }
    }
  }
}

TEST(ReadLongValuesTest, LongValuesAgreeWithThePlainReaderWhereverTheBlocksEnd) {
  // Values of 1 to 60 digits, some behind leading zeros or a sign, so that the word-at-a-time
  // scan meets the end of a block at every place in a value, and its keys meet every length.
  std::mt19937 random(17);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<std::size_t> length(1, 60);
  const std::string separators[] = {" ", "\n", "\t ", "  \r\n"};
  // The count must match the loop below: with fewer values than 3000, kCounted would fill up with
  // zeros and report nothing.
  std::string input = "3000\n";
  for (int i = 0; i < 3000; ++i) {
    // Every seventh value has a sign, minus for even i and plus for odd: 0 and 14 get '-', 7 gets
    // '+'.
    if (i % 7 == 0) input += i % 2 == 0 ? "-" : "+";
    // Adds 0, 5, 10 and so on up to 35 zeros: i = 35 gets 35, i = 40 none. The random digits may
    // start with zeros too.
    if (i % 5 == 0) input += std::string(static_cast<std::size_t>(i % 40), '0');
    for (std::size_t d = length(random); d > 0; --d)
      input += static_cast<char>('0' + digit(random));
    input += separators[static_cast<std::size_t>(i) % 4];
  }
  // Read once for all piece sizes, since the result must not depend on where the text is cut.
  const testing::PlainLongReading expected = testing::plainReadLong(input, kCounted, 10000);
  ASSERT_FALSE(expected.error.has_value());
  for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{23}, std::size_t{64},
                                  std::size_t{1000}, input.size()}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << piece << " bytes");
    const LongList list = readLongValues(textInPieces(input, piece), kCounted);
    ASSERT_EQ(textsOf(list), expected.texts);
    LongList::KeyBounds bounds;
    for (const LongValue& value : list.values()) {
      // The key stored with each value must equal the one computed afresh from its sign and
      // digits, wherever a block ended inside it.
      ASSERT_EQ(value.key, longOrderKey(value.negative(), list.digits(value)))
          << list.digits(value);
      bounds.add(value);
    }
    // The bounds are optional, so they must be known to be there before the lines below
    // dereference them.
    ASSERT_TRUE(list.bounds().has_value());
    EXPECT_EQ(list.bounds()->low, bounds.low);
    EXPECT_EQ(list.bounds()->high, bounds.high);
    EXPECT_EQ(list.bounds()->longest, bounds.longest);
  }
}

TEST(ReadLongValuesTest, KeepsEveryValuesDigitsAsTheListGrows) {
  // Enough values of either sign and every key group that each group's digits take many pieces
  // of the buffer as it grows and moves, and values longer than a piece among them.
  std::mt19937 random(19);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string input = "60000\n";
  for (int i = 0; i < 60000; ++i) {
    if (i % 3 == 0) input += "-";
    // Seven values, at i = 0, 9973 and so on to 59838, are long, from 4100 to 63938 digits; the
    // others have 1 to 40.
    const std::size_t length =
        i % 9973 == 0 ? 4100 + static_cast<std::size_t>(i) : static_cast<std::size_t>(1 + i % 40);
    // The first digit is 1 to 9, so no leading zeros are dropped and each value keeps the length
    // chosen for it.
    input += static_cast<char>('1' + digit(random) % 9);
    for (std::size_t d = 1; d < length; ++d) input += static_cast<char>('0' + digit(random));
    // The 60 extra zeros make 60060 items in all. The count takes the first 60000, so reading ends
    // at i = 59939, after the last long value.
    input += i % 1000 == 0 ? " 0 " : " ";
  }
  const testing::PlainLongReading expected = testing::plainReadLong(input, kCounted, 100000);
  ASSERT_FALSE(expected.error.has_value());
  const LongList list = readLongValues(textInPieces(input, input.size()), kCounted);
  ASSERT_EQ(textsOf(list), expected.texts);
}

}  // namespace
}  // namespace catorder
