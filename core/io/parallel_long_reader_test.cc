// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_long_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/io/long_reader.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

// What a reader gave: each value's text, or the error it threw, with its kind and index.
struct Outcome {
  std::vector<std::string> values;
  std::string error;
  std::int64_t index = -1;
  bool operator==(const Outcome&) const = default;
};

template <class Read>
Outcome outcomeOf(Read read) {
  try {
    const LongList list = read();
    Outcome outcome;
    for (const LongValue& value : list.values()) {
      EXPECT_EQ(value.key, LongList::placeValue(list.digitBase(), value.offset(), value.length(),
                                                value.negative())
                               .key);
      outcome.values.push_back((value.negative() ? "-" : "") + std::string(list.digits(value)));
    }
    return outcome;
  } catch (const LongInputError& error) {
    return {{}, error.what(), error.index()};
  } catch (const Failure& failure) {
    return {{}, failure.what()};
  }
}

const struct {
  const char* name;
  ReadRules rules;
} kRules[] = {
    {"counted", {}},
    {"strict", {.counted = true, .strict = true}},
    {"no count", {.counted = false, .strict = false}},
};

// Holds the threaded reader to readLongValues on text, for every rule set, a few thread counts
// and the given block sizes, with and without a read error after the text.
void expectSameAsOneThread(const std::string& name, const std::string& text,
                           const std::vector<std::size_t>& blocks) {
  for (const bool failing : {false, true}) {
    for (const auto& rules : kRules) {
      const Outcome expected = outcomeOf(
          [&] { return readLongValues(testing::textInPieces(text, 4096, failing), rules.rules); });
      for (const int threads : {1, 4}) {
        Crew crew(threads);
        for (const std::size_t block : blocks) {
          const Outcome got = outcomeOf([&] {
            return readLongValuesInParallel(testing::textInPieces(text, 3000, failing), rules.rules,
                                            crew, 0, block);
          });
          ASSERT_EQ(got, expected)
              << name << ", " << rules.name << ", " << threads << " threads, blocks of " << block
              << (failing ? ", failing" : "") << ": got '" << got.error << "', want '"
              << expected.error << "'";
        }
      }
    }
  }
}

TEST(ReadLongValuesInParallel, AgreesWithOneThreadOnShortInputs) {
  const std::string tooLong = "1" + std::string(kMaxLongDigits, '0');
  const std::string cases[] = {
      "",
      "   \n",
      "0",
      "0 5",
      "3 1 2 3",
      "3 1 2",
      "3 1 2 3 4",
      "3\t1\r\n2\v3\f",
      "+3 1 2 3",
      "-1 5",
      "x",
      "3 1 2 3x",
      "2 1 2x",
      "3 3-4 5",
      "2 007 -0 ",
      "1 +",
      "1 - 5",
      "5",
      "1073741824 1",
      "99999999999 1",
      "2 1\x01 2",
      "2 \xff 1",
      "2 18446744073709551616 -99999999999999999999",
      "1 " + tooLong,
      "2 1 " + tooLong + " 3",
      "1 " + std::string(kMaxLongDigits + 5, '0') + "7",
      std::string(5000, ' ') + "2 1 2",
      // Digits in runs of 32 and past them, ended by the input, a sign or a byte of no item.
      "1 " + std::string(64, '7'),
      "2 " + std::string(33, '8') + "-5",
      "2 1 " + std::string(40, '9') + "x",
      "2 " + std::string(31, '6') + " " + std::string(32, '5') + "\n",
  };
  for (const std::string& text : cases)
    expectSameAsOneThread("'" + text.substr(0, 40) + "'", text, {1, 5, 1000});
}

// A long list of values of 1 to 40 digits in whitespace of every kind.
std::string longInput(std::mt19937& random, std::size_t count, std::size_t written) {
  static const char* const kSpaces[] = {" ", "\n", "\t", "  ", " \r\n"};
  std::string text = std::to_string(count);
  for (std::size_t i = 0; i < written; ++i) {
    text += kSpaces[random() % 5];
    if (random() % 10 == 0) text += '-';
    if (random() % 20 == 0) text += "00";
    const std::size_t digits = 1 + random() % 40;
    for (std::size_t d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
  }
  return text;
}

TEST(ReadLongValuesInParallel, AgreesWithOneThreadOnLongInputs) {
  std::mt19937 random(5);
  constexpr std::size_t kCount = 3000;
  const std::vector<std::size_t> blocks = {997, 20000};
  const std::string plain = longInput(random, kCount, kCount);
  expectSameAsOneThread("plain", plain, {97, 997, 1 << 20});
  expectSameAsOneThread("plain, line break at the end", plain + "\n", blocks);
  expectSameAsOneThread("ends early", longInput(random, kCount, kCount - 7), blocks);
  expectSameAsOneThread("more than counted", longInput(random, kCount, kCount + 5), blocks);
  // One item put in at many places, from before the first value to after the last.
  for (const std::size_t at : {1u, 2u, 700u, 1500u, 2999u, 3000u, 3001u, 3004u}) {
    const std::string text = longInput(random, kCount, kCount + 5);
    std::size_t pos = 0;
    for (std::size_t item = 0; item < at; ++item) {
      pos = text.find_first_of(" \n\t\r", pos);
      pos = text.find_first_not_of(" \n\t\r", pos);
    }
    for (const std::string& item : {std::string("x9"), std::string("4-5"), std::string("-"),
                                    std::string(3000, '0') + "17", std::string(3000, 'y')}) {
      std::string changed = text;
      changed.insert(pos, item + " ");
      expectSameAsOneThread("'" + item.substr(0, 12) + "' before item " + std::to_string(at),
                            changed, blocks);
    }
  }
}

TEST(ReadLongValuesInParallel, ReadsShortListsOnOneThread) {
  // Below the threshold the list is readLongValues's: its digits in a buffer of its own, those
  // of values with equal keys packed side by side.
  const std::string text = "4 0012 -7 1212 5";
  const LongList list = readLongValuesOnThreads(testing::textInPieces(text, 4096), {}, 8);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list.digits(list.values()[0]), "12");
  EXPECT_EQ(list.digits(list.values()[2]).data(), list.digits(list.values()[0]).data() + 2);
}

}  // namespace
}  // namespace catorder
