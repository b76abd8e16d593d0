// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/file_reader.h"
#include "tests/support/arrangement.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

using testing::outcomeOf;
using Outcome = testing::ReadOutcome;

const struct {
  const char* name;
  ReadRules rules;
} kRules[] = {
    {"counted", {}},
    {"strict", {.counted = true, .strict = true}},
    {"no count", {.counted = false, .strict = false}},
};

// The text in an unlinked file after a few bytes of something else, its offset at the text.
class TextFile {
 public:
  explicit TextFile(const std::string& text) : file_(std::tmpfile()) {
    const std::string written = "xyz" + text;
    EXPECT_EQ(pwrite(fd(), written.data(), written.size(), 0),
              static_cast<ssize_t>(written.size()));
    EXPECT_EQ(lseek(fd(), kStart, SEEK_SET), kStart);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() { std::fclose(file_); }

  static constexpr off_t kStart = 3;
  [[nodiscard]] int fd() const { return fileno(file_); }

 private:
  std::FILE* file_;
};

// Holds the ranged reading of a file to readValues on the same text, on small ranges and reads so
// that short texts cross many: the same list or error, and the file's offset left where the list
// ends.
void expectFileSameAsOneThread(const std::string& name, const std::string& text, ReadRules rules,
                               const Outcome& expected, std::uint64_t expectedConsumed) {
  for (const int threads : {2, 5}) {
    for (const std::size_t readBytes : {std::size_t{7}, std::size_t{4096}}) {
      const TextFile file(text);
      const BlockReader read = [&file](char* buf, std::size_t size) {
        return readSome(file.fd(), buf, size);
      };
      bool ranged = true;
      const Outcome got = outcomeOf([&] {
        auto values = readFileInRanges(file.fd(), true, read, rules, threads,
                                       {.minBytes = 1, .readBytes = readBytes, .minValues = 1});
        ranged = values.has_value();
        return values ? std::move(*values) : readValues(read, rules);
      });
      ASSERT_EQ(got, expected) << name << ", file, " << threads << " threads, reads of "
                               << readBytes << ": got '" << got.error << "', want '"
                               << expected.error << "'";
      if (ranged && expected.error.empty()) {
        EXPECT_EQ(lseek(file.fd(), 0, SEEK_CUR),
                  TextFile::kStart + static_cast<off_t>(expectedConsumed))
            << name << ", file, " << threads << " threads, reads of " << readBytes;
      }
    }
  }
}

// Holds the parallel reader to readValues on text, for every rule set, several thread counts
// and the given window sizes (0: the default): the same list or error, and on success the same
// count of bytes taken, which tells where standard input is left.
void expectSameAsOneThread(const std::string& name, const std::string& text,
                           const std::vector<std::size_t>& windows) {
  // A read that fails after the text must surface where one thread meets it, or not at all.
  for (const bool failing : {false, true}) {
    for (const auto& rules : kRules) {
      std::uint64_t expectedConsumed = 0;
      const Outcome expected = outcomeOf([&] {
        return readValues(testing::textInPieces(text, 4096, failing), rules.rules,
                          &expectedConsumed);
      });
      for (const int threads : {1, 3, 8}) {
        Crew crew(threads);
        for (const std::size_t window : windows) {
          std::uint64_t consumed = 0;
          const Outcome got = outcomeOf([&] {
            return window == 0 ? readValuesInParallel(testing::textInPieces(text, 65536, failing),
                                                      rules.rules, crew, &consumed)
                               : readValuesInParallel(testing::textInPieces(text, 3000, failing),
                                                      rules.rules, crew, window, &consumed);
          });
          ASSERT_EQ(got, expected)
              << name << ", " << rules.name << ", " << threads << " threads, window " << window
              << (failing ? ", failing" : "") << ": got '" << got.error << "', want '"
              << expected.error << "'";
          if (expected.error.empty()) {
            EXPECT_EQ(consumed, expectedConsumed)
                << name << ", " << rules.name << ", " << threads << " threads, window " << window;
          }
        }
      }
      if (!failing) expectFileSameAsOneThread(name, text, rules.rules, expected, expectedConsumed);
    }
  }
}

TEST(ReadValuesInParallel, AgreesWithOneThreadOnShortInputs) {
  const char* const cases[] = {
      "",
      "   \n",
      "0",
      "0 ",
      "0 5",
      "0\n\n",
      "3 1 2 3",
      "3 1 2",
      "3 1 2 3 4",
      "3\n1\n2\n3\n",
      "3\t1\r\n2\v3\f",
      "+3 1 2 3",
      "-1 5",
      "x",
      "3 1 2 3x",
      "2 1 x",
      "2 1 2x",
      "3 3-4 5",
      "3 3+4 5",
      "2 007 -0 ",
      "2 2147483647 -2147483648",
      "2 2147483648 1",
      "2 -2147483649 1",
      "2 +2147483647 -0000000001",
      "1 00000000000000000001",
      "1 +",
      "1 -",
      "1 - 5",
      "2 1 2 junk",
      "1 5 junk after",
      "5",
      "5\n",
      "99999999999 1",
      "1073741824 1",
      "4 1 2 3 4 5 6 7 8 9 10 11 12",
      "2 1\x01 2",
      "2 \xff 1",
  };
  // From windows of a few bytes, so that items and errors fall across windows, to the default.
  for (const char* const text : cases)
    expectSameAsOneThread(std::string("'") + text + "'", text, {2, 7, 100, 0});
  // The first read of a counted list is short: a count after much whitespace, or one that the
  // first read cuts, is read on to.
  for (const std::size_t spaces : {4094u, 4095u, 5000u, 140000u})
    expectSameAsOneThread(std::to_string(spaces) + " spaces, then '12 ...'",
                          std::string(spaces, ' ') + "12 1 2 3 4 5 6 7 8 9 10 11 12 13", {0});
}

// A long list in whitespace of every kind, with one change made to it.
std::string longInput(std::mt19937& random, std::size_t count, std::size_t written) {
  const std::vector<std::int32_t> values =
      testing::randomValues(random, written, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
  static const char* const kSpaces[] = {" ", "\n", "\t", "  ", " \r\n"};
  std::string text = std::to_string(count);
  for (const std::int32_t value : values) {
    text += kSpaces[random() % 5];
    text += std::to_string(value);
  }
  return text;
}

TEST(ReadValuesInParallel, AgreesWithOneThreadOnLongInputs) {
  std::mt19937 random(3);
  constexpr std::size_t kCount = 5000;
  // Windows of many blocks each, and the default: one block, or a few for the longest list.
  const std::vector<std::size_t> windows = {3001, 20000, 0};
  const std::string plain = longInput(random, kCount, kCount);
  expectSameAsOneThread("plain", plain, {97, 997, 20000, 0});
  expectSameAsOneThread("plain, line break at the end", plain + "\n", windows);
  expectSameAsOneThread("ends early", longInput(random, kCount, kCount - 7), windows);
  expectSameAsOneThread("more than counted", longInput(random, kCount, kCount + 5), windows);
  // One item put in at a few places: before the first value, the middle one, the last one, and
  // after the last.
  for (const std::size_t at : {1u, 2500u, 5000u, 5003u}) {
    const std::string text = longInput(random, kCount, kCount + 5);
    // Where the at-th item after the count starts.
    std::size_t pos = 0;
    for (std::size_t item = 0; item < at; ++item) {
      pos = text.find_first_of(" \n\t\r", pos);
      pos = text.find_first_not_of(" \n\t\r", pos);
    }
    for (const std::string& item : {std::string("x9"), std::string("4-5"),
                                    std::string(3000, '0') + "17", std::string(3000, 'y')}) {
      std::string changed = text;
      changed.insert(pos, item + " ");
      expectSameAsOneThread("'" + item.substr(0, 12) + "' before item " + std::to_string(at),
                            changed, windows);
    }
  }
  // A list long enough for several blocks in a default window.
  std::string longest = longInput(random, 300000, 300000);
  expectSameAsOneThread("300000 values", longest, {0});
  longest.insert(longest.size() - 3, " x");
  expectSameAsOneThread("300000 values, the last not an integer", longest, {0});
}

}  // namespace
}  // namespace catorder
