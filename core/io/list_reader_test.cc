// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/list_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/io/quote.h"
#include "tests/support/plain_reader.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

using testing::textInPieces;

using Kind = InputError::Kind;

// Serves the first split bytes of text, then the rest.
BlockReader splitAt(const std::string& text, std::size_t split) {
  // The lambda keeps a reference to text, so the string must outlive the returned reader. The
  // offset is its own state, so a reader serves its text once and each read needs a new one.
  return [&text, split, offset = std::size_t{0}](char* buf, std::size_t size) mutable {
    // A block stops at the split even when buf has room for more. With a split of 0 the first call
    // already takes the rest, so a count of 0 is returned only once the text is used up, as long
    // as size is above 0.
    const std::size_t end = offset < split ? split : text.size();
    // For a text of 10 bytes split at 4 and a buffer of 64, the calls return 4, 6 and then 0. A
    // smaller buffer cuts the two parts further.
    const std::size_t count = std::min(size, end - offset);
    std::memcpy(buf, text.data() + offset, count);
    offset += count;
    return count;
  };
}

// The table's cases pin these defaults: the first item is the count, missing values become zeros,
// and text after the last value is ignored.
constexpr ReadRules kCounted{};
constexpr ReadRules kStrict{.counted = true, .strict = true};
constexpr ReadRules kNoCount{.counted = false, .strict = false};
// All four combinations, for the comparisons with the plain reader. The last has no name of its
// own: without a count, strict has nothing more to check.
constexpr ReadRules kAllRules[] = {kCounted, kStrict, kNoCount, {.counted = false, .strict = true}};

std::string describe(ReadRules rules) {
  return std::string(rules.counted ? "counted" : "no count") + (rules.strict ? ", strict" : "");
}

// One input and its one expected outcome. An empty error means that the values must come back; a
// set error means that its kind, index and full message are compared instead.
struct ReadCase {
  const char* name;
  std::string input;
  std::vector<std::int32_t> values;  // when the input is well formed
  std::optional<Kind> error;
  // 0 stands for the count, and values are numbered from 1. Text after the last value takes the
  // next number: in "3 1 2 3 4 5" under the strict rules the '4' has index 4.
  std::int64_t errorIndex = 0;
  std::string message;
  ReadRules rules;
};

ReadCase accepts(const char* name, std::string input, std::vector<std::int32_t> values,
                 ReadRules rules = kCounted) {
  return {name, std::move(input), std::move(values), std::nullopt, 0, "", rules};
}

// The values stay empty, since a rejected input yields no list to compare.
ReadCase rejects(const char* name, std::string input, Kind kind, std::int64_t index,
                 std::string message, ReadRules rules = kCounted) {
  return {name, std::move(input), {}, kind, index, std::move(message), rules};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadValues : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadValues, WholeAndByteByByte) {
  const ReadCase& c = GetParam();
  // Single bytes put a block's end inside every longer item, 7 moves the cuts to other places, and
  // the last size holds the whole input. Its extra byte keeps the size above 0 for the empty
  // input.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.input.size() + 1}) {
    SCOPED_TRACE(::testing::Message() << "pieces of " << piece << " bytes");
    try {
      const std::vector<std::int32_t> values = readValues(textInPieces(c.input, piece), c.rules);
      // For an input that should be rejected, this is where a missing exception shows up, together
      // with the number of values that were read.
      EXPECT_FALSE(c.error.has_value()) << "accepted, read " << values.size() << " values";
      EXPECT_EQ(values, c.values);
    } catch (const InputError& error) {
      // This must be an ASSERT: the next check dereferences the optional, which is undefined when
      // it is empty.
      ASSERT_TRUE(c.error.has_value()) << "rejected: " << error.what();
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.index(), c.errorIndex);
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A value ends where its digits end, whatever follows. So in "2 1.5 3" value 1 is 1 and value 2
// starts at ".5", while "1 1.5" is accepted because nothing is due after the 1. The maximum count,
// 1073741823, is 2^30 - 1. Quoted text is cut after 32 bytes of input, counted before escaping: an
// escape byte and 40 letters show as '\x1b' and 31 letters. The dots after the closing quote mark
// the cut.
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
    // Long enough for the eight-byte path: every digit count, the limits and just past them.
    accepts("EveryLength",
            "24 0 7 42 123 4567 89012 345678 9012345 67890123 456789012 1234567890 -1 -12 "
            "-123456789 -1234567890 +99999999 2147483647 -2147483648 00000000000000000012 "
            "0000000001 -0000000001 12345678\t123456789\n1234567890",
            {0,        7,         42,         123, 4567, 89012,      345678,      9012345,
             67890123, 456789012, 1234567890, -1,  -12,  -123456789, -1234567890, 99999999,
             kMax,     kMin,      12,         1,   -1,   12345678,   123456789,   1234567890}),
    rejects("TenDigitsAboveRange", "3 1234567890 1234567890 4294967296 1", Kind::kOutOfRange, 3,
            "value 3 of 3 is outside the 32-bit range: '4294967296'"),
    rejects("TenDigitsJustAboveRange", "3 -2147483648 2147483647 -2147483649 1", Kind::kOutOfRange,
            3, "value 3 of 3 is outside the 32-bit range: '-2147483649'"),
    rejects("NotAnIntegerAfterEightDigits", "4 12345678x 1234567890 1234567890 1234567890",
            Kind::kNotAnInteger, 2, "value 2 of 4 is not an integer: 'x'"),

    // Strict: exactly the counted values.
    accepts("StrictExact", "3 1 2 3", {1, 2, 3}, kStrict),
    accepts("StrictTrailingWhitespace", "3 1 2 3 \n\t\r", {1, 2, 3}, kStrict),
    accepts("StrictEmptyIsCountZero", " \n", {}, kStrict),
    accepts("StrictCountZero", "0\n", {}, kStrict),
    accepts("StrictAdjacentValues", "2 3-4", {3, -4}, kStrict),
    rejects("StrictEndsEarly", "3 1 2", Kind::kInputEnds, 3, "input ends after 2 of 3 values",
            kStrict),
    rejects("StrictEndsEarlyAfterWhitespace", "3 1 2 \n", Kind::kInputEnds, 3,
            "input ends after 2 of 3 values", kStrict),
    rejects("StrictNoValues", "2", Kind::kInputEnds, 1, "input ends after 0 of 2 values", kStrict),
    rejects("StrictBadValueBeforeTheEnd", "3 1 x", Kind::kNotAnInteger, 2,
            "value 2 of 3 is not an integer: 'x'", kStrict),
    rejects("StrictTextAfter", "3 1 2 3 4 5", Kind::kTextAfterValues, 4,
            "unexpected text after value 3 of 3: '4'", kStrict),
    rejects("StrictTextAfterTheCount", "0 4", Kind::kTextAfterValues, 1,
            "unexpected text after the count: '4'", kStrict),
    rejects("StrictAdjacentTextAfter", "1 3-4", Kind::kTextAfterValues, 2,
            "unexpected text after value 1 of 1: '-4'", kStrict),
    rejects("StrictFractionAfter", "1 1.5", Kind::kTextAfterValues, 2,
            "unexpected text after value 1 of 1: '.5'", kStrict),
    rejects("StrictOutOfRangeAfter", "1 1 99999999999", Kind::kTextAfterValues, 2,
            "unexpected text after value 1 of 1: '99999999999'", kStrict),
    rejects("StrictTextAfterEscapedAndCut", "1 1\n\x1b" + std::string(40, 'a'),
            Kind::kTextAfterValues, 2,
            "unexpected text after value 1 of 1: '\\x1b" + std::string(31, 'a') + "'...", kStrict),
    rejects("StrictCountStillChecked", "-1", Kind::kNegativeCount, 0, "count is negative: '-1'",
            kStrict),

    // No count: every item is a value.
    accepts("NoCountEveryItem", "5\n3 30 34 5 9", {5, 3, 30, 34, 5, 9}, kNoCount),
    accepts("NoCountEmpty", "", {}, kNoCount),
    accepts("NoCountBlank", " \t\n\v\f\r", {}, kNoCount),
    accepts("NoCountNegativeFirst", "-5 -2147483648 3-4", {-5, kMin, 3, -4}, kNoCount),
    accepts("NoCountStrictHasNothingMore", "1 2 ", {1, 2}, {.counted = false, .strict = true}),
    rejects("NoCountNotAnInteger", "1 x", Kind::kNotAnInteger, 2, "value 2 is not an integer: 'x'",
            kNoCount),
    rejects("NoCountFirstItem", "x 1", Kind::kNotAnInteger, 1, "value 1 is not an integer: 'x'",
            kNoCount),
    rejects("NoCountFraction", "1.5", Kind::kNotAnInteger, 2, "value 2 is not an integer: '.5'",
            kNoCount),
    rejects("NoCountOutOfRange", "5 2147483648", Kind::kOutOfRange, 2,
            "value 2 is outside the 32-bit range: '2147483648'", kNoCount),
};

INSTANTIATE_TEST_SUITE_P(Table, ReadValues, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& param) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and hold only letters, digits and underscores.
                           return std::string(param.param.name);
                         });

// Holds readValues against the plain reader on input under rules, however it is cut.
void expectAsPlainReader(const std::string& input, ReadRules rules, const BlockReader& read,
                         std::int32_t maxValues = kMaxCount) {
  // The plain reader sees the input as one string, so read has to serve exactly these bytes; only
  // the cuts between its blocks may differ. The result is computed outside the try block, so that
  // the handler below deals with errors of readValues alone.
  const testing::PlainReading expected = testing::plainRead(input, kMaxCount, rules, maxValues);
  try {
    const std::vector<std::int32_t> values = readValues(read, rules, maxValues);
    // An ASSERT leaves this helper but not the test that called it, so the loops go on with the
    // next cut and report each one that differs.
    ASSERT_FALSE(expected.error.has_value()) << "accepted, read " << values.size() << " values";
    ASSERT_EQ(values, expected.values);
  } catch (const InputError& error) {
    ASSERT_TRUE(expected.error.has_value()) << "rejected: " << error.what();
    ASSERT_EQ(error.kind(), *expected.error) << error.what();
    ASSERT_EQ(error.index(), expected.errorIndex) << error.what();
    // The plain reader gives the offending text for some errors only. Where it does, the end of
    // the message must be that text as quoteSafely renders it; the wording before it is pinned by
    // the table of cases.
    if (!expected.errorText.empty()) {
      ASSERT_TRUE(std::string_view(error.what()).ends_with(": " + quoteSafely(expected.errorText)))
          << error.what();
    }
  }
}

// Inputs that hold every kind of item at every offset from the end of a block.
std::vector<std::string> splitInputs() {
  // The items mix one digit, exactly eight, ten, and long runs of leading zeros, with and without
  // signs. "3-4" is two items with no whitespace between them.
  const std::string items =
      "0 7 42 -123 +4567 89012345 123456789 1234567890 -2147483648 2147483647 0000000001 "
      "00000000000000000000000012 -0 3-4\t\n\v\f\r  99 12345678 -12345678";
  // The items, and then one more item and the items again, under each count from 21 (the bad
  // item's predecessor is the last value) to 23 (the bad item is the 23rd value).
  std::vector<std::string> inputs = {"22 " + items, "22 " + items + " "};
  // '/' and ':' are the neighbours of '0' and '9' in ASCII, and \xb5 is '5' with its top bit set,
  // so a digit test that is off by one or ignores that bit would take them. 4294967296 is 2^32,
  // which wraps to 0 in 32 bits and would look like a good value. The plain "5" is a valid item,
  // for comparison.
  for (const char* bad :
       {"5", "x", ".5", "2147483648", "4294967296", "-2147483649", "123456789012", "1234567x",
        "12345678:", "1/", "\xb5", "--5", "7777777777777777777777777777777777777"}) {
    for (const char* count : {"21 ", "22 ", "23 "}) {
      inputs.push_back(count + items + " " + bad + " " + items);
    }
  }
  // 41 inputs: the two without an extra item, and 13 extra items under three counts each.
  return inputs;
}

TEST(ReadValues, EverySplitAsThePlainReader) {
  for (const std::string& input : splitInputs()) {
    for (const ReadRules rules : kAllRules) {
      SCOPED_TRACE(::testing::Message() << describe(rules) << ": " << input);
      // Both ends are included: a split at 0 and one at the full size each deliver the input in
      // one block, and the splits between them cut every item at every byte.
      for (std::size_t split = 0; split <= input.size(); ++split) {
        SCOPED_TRACE(::testing::Message() << "split after " << split << " bytes");
        expectAsPlainReader(input, rules, splitAt(input, split));
      }
      // A split makes one cut; short pieces make many, so that a single item can run over several
      // blocks.
      for (std::size_t piece = 1; piece <= 40; ++piece) {
        SCOPED_TRACE(::testing::Message() << "pieces of " << piece << " bytes");
        expectAsPlainReader(input, rules, textInPieces(input, piece));
      }
    }
  }
}

TEST(ReadValues, RandomItemsAsThePlainReader) {
  // Mostly numbers that fit, so that long stretches take the eight-byte path, now and then
  // anything else.
  const std::vector<std::string> numbers = {
      "0",           "5",         "-7",           "+3",         "1234567",
      "12345678",    "123456789", "999999999",    "1000000000", "2147483647",
      "-2147483648", "-00000001", "0000000000001"};
  // The empty separator joins neighbours: "5" and "1234567" become the one value 51234567, while
  // "5" and "-7" stay two values. Joined digits can also leave the 32-bit range, which the plain
  // reader judges in the same way.
  const std::vector<std::string> separators = {" ", "  ", "\n", "\t\r", "\v\f", ""};
  const std::vector<std::string> odd = {"-",
                                        "+",
                                        "x",
                                        ":",
                                        ".",
                                        "\xb9",
                                        "\xff",
                                        "2147483648",
                                        "-2147483649",
                                        "4294967296",
                                        "99999999999999999999"};
  // The fixed seed repeats the same inputs on every run with the same standard library. The
  // distributions are left to the implementation, so another library may draw other inputs.
  std::mt19937 random(11);
  // The engine is captured by reference, so that each pick moves it on. A copy would start again
  // from the same state and repeat its draws.
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 300; ++round) {
    // The counts run from 0 to 49 and each is used six times. Low counts end long before the text
    // does, which tests that the rest is ignored, or reported under the strict rules.
    std::string input = std::to_string(round % 50) + " ";
    while (input.size() < 400) {
      // One item in a hundred, on average, is drawn from the odd ones. More of them would end most
      // reads at an early error.
      input += std::uniform_int_distribution<int>(0, 99)(random) == 0 ? pick(odd) : pick(numbers);
      // Now and then none: the next item may then run into this one, or start with its sign.
      input += pick(separators);
    }
    for (const ReadRules rules : kAllRules) {
      SCOPED_TRACE(::testing::Message() << describe(rules) << ": " << input);
      // An input is little longer than 400 bytes, so 4096 holds it whole, while 29 and 64 cut it
      // at many places inside its items.
      for (const std::size_t piece : {std::size_t{29}, std::size_t{64}, std::size_t{4096}}) {
        expectAsPlainReader(input, rules, textInPieces(input, piece));
      }
    }
  }
}

TEST(ReadValues, NoCountLimit) {
  // All of these are read with a limit of 3. Reaching the limit is no error, nor is whitespace
  // after it. A fourth item is one, and if it is not an integer it is reported as that and not as
  // one value too many.
  const struct {
    std::string input;
    std::optional<Kind> error;
    std::int64_t errorIndex;
    std::string message;
  } cases[] = {
      {"1 2 3", std::nullopt, 0, ""},
      {"1 2 3 \n", std::nullopt, 0, ""},
      {"1 2 3 4", Kind::kTooManyValues, 4, "more than 3 values"},
      {"1 2 3 x", Kind::kNotAnInteger, 4, "value 4 is not an integer: 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    try {
      EXPECT_EQ(readValues(textInPieces(c.input, 2), kNoCount, 3),
                (std::vector<std::int32_t>{1, 2, 3}));
      // Reached only when nothing was thrown, so it catches an input that should have failed but
      // was accepted.
      EXPECT_FALSE(c.error.has_value());
    } catch (const InputError& error) {
      ASSERT_TRUE(c.error.has_value()) << error.what();
      EXPECT_EQ(error.kind(), *c.error);
      EXPECT_EQ(error.index(), c.errorIndex);
      EXPECT_EQ(error.what(), c.message);
    }
  }
  // Met by values that the eight-byte path reads.
  std::string longList;
  // Each item is seven digits and a space, eight bytes, so the list is 320 bytes and arrives in a
  // single piece of 4096.
  for (int i = 0; i < 40; ++i) longList += "1234567 ";
  // As many values as the limit allows are still accepted.
  EXPECT_EQ(readValues(textInPieces(longList, 4096), kNoCount, 40).size(), 40U);
  try {
    // The result is dropped on purpose: the call has to throw, and the line after it reports the
    // failure if it does not.
    static_cast<void>(readValues(textInPieces(longList, 4096), kNoCount, 20));
    ADD_FAILURE() << "40 values read with a limit of 20";
  } catch (const InputError& error) {
    EXPECT_EQ(error.kind(), Kind::kTooManyValues);
    // The index names the first value past the limit, not the last one that fitted.
    EXPECT_EQ(error.index(), 21);
    EXPECT_STREQ(error.what(), "more than 20 values");
  }
  // The limit is for lists without a count only.
  EXPECT_EQ(readValues(textInPieces("4 1 2 3 4", 2), kCounted, 3).size(), 4U);
}

TEST(ReadValues, NoCountListsSpanManyChunks) {
  // Over a million values, in every length, against the same list read with its count.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> digits(0, 9);
  std::string values;
  std::int64_t count = 0;
  for (; count < 1100000; ++count) {
    // The engine yields 32 bits and the shift drops 0, 3, 6 and so on up to 27 of them. The
    // smallest results keep 5 bits, at most 31, so the texts run from one digit to ten.
    const std::int32_t value = static_cast<std::int32_t>(random() >> (digits(random) * 3));
    values += std::to_string(count % 3 == 0 ? -value : value);
    values += count % 10 == 9 ? '\n' : ' ';
  }
  // The same text with its length in front, so the counted and the uncounted read must give equal
  // lists.
  const std::string counted = std::to_string(count) + "\n" + values;
  const std::vector<std::int32_t> expected = readValues(textInPieces(counted, 1 << 17));
  // Stops here on a wrong length, before the comparisons below would print lists of over a million
  // values.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(readValues(textInPieces(values, 1 << 17), kNoCount), expected);
  EXPECT_EQ(readValues(textInPieces(values, 1000), kNoCount), expected);
  // The expected list came from readValues itself. This check against the plain reader rules out
  // that both ways of reading share one mistake.
  EXPECT_EQ(testing::plainRead(counted, kMaxCount).values, expected);
  // Lists that fill their last chunk (of 2^18 values) exactly, or all but one, or one more.
  for (const std::size_t size :
       {std::size_t{1} << 18, (std::size_t{1} << 19) - 1, (std::size_t{1} << 19) + 1}) {
    // Each value takes two bytes, so 2^18 of them are 524288 bytes, four pieces of 2^17. The ends
    // of the pieces thus fall between items, and the chunks of values are what is tested here.
    std::string sevens;
    for (std::size_t i = 0; i < size; ++i) sevens += "7\n";
    EXPECT_EQ(readValues(textInPieces(sevens, 1 << 17), kNoCount),
              std::vector<std::int32_t>(size, 7));
  }
}

TEST(ReadValues, StopsReadingAfterTheLastValue) {
  // The reader may look one byte past the last digit, but asks for no block after that.
  int calls = 0;
  const std::string text = "2 1 2 ";
  auto read = textInPieces(text, 1);
  // The wrapper counts the calls and passes them on to read. It captures read by reference, so
  // that read's position carries over from call to call.
  const std::vector<std::int32_t> values = readValues([&](char* buf, std::size_t size) {
    ++calls;
    return read(buf, size);
  });
  EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2}));
  // The text has six bytes and each call serves one. The sixth brings the space that ends the last
  // 2; a seventh would ask for input that is not needed, and on a terminal or pipe it could wait
  // for it.
  EXPECT_EQ(calls, 6);
}

// A caller that prepared a list's storage (mapped its pages) must get its values in that storage,
// and nothing of what the list held before.
TEST(ReadValuesInto, FillsTheListsOwnStorage) {
  // The nines are there to be seen: one left over in a result would show that old contents had
  // survived.
  std::vector<std::int32_t> list(50, 9);
  list.reserve(1000);
  // Taken after reserve, which may move the storage. The lists read below are far shorter than
  // 1000 values, so nothing needs to grow.
  const std::int32_t* const storage = list.data();
  readValuesInto(textInPieces("3 4 5", 2), {}, list);
  // The count promises three values and the input has two. The third element held a 9 before, so
  // the 0 has to be written and cannot be taken over from the old contents.
  EXPECT_EQ(list, (std::vector<std::int32_t>{4, 5, 0}));
  EXPECT_EQ(list.data(), storage);
  // An empty input counts as a count of 0, and it must empty the list rather than leave the last
  // result in it.
  readValuesInto(textInPieces("", 2), {}, list);
  EXPECT_TRUE(list.empty());
  readValuesInto(textInPieces("4 5", 2), kNoCount, list);
  EXPECT_EQ(list, (std::vector<std::int32_t>{4, 5}));
  // The 3 after the two counted values is an error under the strict rules. What the list holds
  // after the exception is not checked.
  EXPECT_THROW(readValuesInto(textInPieces("2 1 2 3", 2), kStrict, list), InputError);
}

}  // namespace
}  // namespace catorder
