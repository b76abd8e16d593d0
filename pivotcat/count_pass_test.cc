#include "pivotcat/count_pass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/order/written_order.h"
#include "pivotcat/arrange.h"
#include "tests/support/arrangement.h"
#include "tests/support/direction_scope.h"
#include "tests/support/standard_output.h"

namespace catorder {
namespace {

using testing::joinedText;
using testing::randomValues;

std::string listText(const std::vector<std::int32_t>& values, bool counted = true) {
  std::string text = counted ? std::to_string(values.size()) + "\n" : "";
  for (const std::int32_t value : values) text += std::to_string(value) + " ";
  return text;
}

// What arrangeFileByCounts writes for a file of text, or "declined".
std::string byCounts(const std::string& text, Options options, FileRanges sizes) {
  std::FILE* const list = std::tmpfile();
  EXPECT_EQ(write(fileno(list), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  options.files = {"/dev/fd/" + std::to_string(fileno(list))};
  bool taken = false;
  const std::string written =
      testing::standardOutputOf([&] { taken = arrangeFileByCounts(options, sizes); });
  std::fclose(list);
  EXPECT_TRUE(taken || written.empty()) << "declined after writing";
  return taken ? written : "declined";
}

// What the usual way writes: the list sorted as pivotcat sorts it (the counting sort, for these
// lists), then written by the rules.
std::string usually(std::vector<std::int32_t> values, const Options& options) {
  arrangeList(values, true);
  return joinedText(values, listRules(options).write);
}

// Files many times longer than the samples, cut into ranges for 2 to 8 threads, read in small
// pieces: every way of writing, in both directions.
TEST(CountPass, WritesWhatCountingSortAndTheWriterWrite) {
  std::mt19937 random(31);
  // Equivalent values (12 and 1212, 1 and 11), whose order shows with a separator.
  const std::vector<std::int32_t> family = {1, 11, 111, 12, 1212, 121, 0, 9, 99, 5, 55, 1000};
  std::vector<std::int32_t> equivalents(60000);
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : equivalents) value = family[pick(random)];
  const std::vector<std::vector<std::int32_t>> lists = {
      equivalents,
      randomValues(random, 50000, 0, 9999),
      randomValues(random, 40000, -300, -200),
      randomValues(random, 40000, -50, 50),
      std::vector<std::int32_t>(30000, 7),
      // The widest span at either end of the 32-bit values, where the counters stop short.
      randomValues(random, 70000, 2147483647 - 65535, 2147483647),
      randomValues(random, 70000, -2147483647 - 1, -2147483647 + 65535),
  };
  Options separated;
  separated.separator = ", ";
  separated.newline = true;
  Options lines;
  lines.separator = "\n";
  lines.newline = true;
  Options noCount;
  noCount.noCount = true;
  Options strict;
  strict.strict = true;
  strict.separator = ",";
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    const testing::DirectionScope scope(direction);
    for (const std::vector<std::int32_t>& values : lists) {
      for (Options options : {Options{}, separated, lines, noCount, strict}) {
        for (const int threads : {1, 2, 3, 8}) {
          options.threads = threads;
          const FileRanges sizes{.minBytes = 1,
                                 .readBytes = threads == 3 ? 64U : 4096U,
                                 .minValues = 1,
                                 .minThreadBytes = 1};
          EXPECT_TRUE(byCounts(listText(values, !options.noCount), options, sizes) ==
                      usually(values, options))
              << "list of " << values.size() << " from " << values.front() << ", " << threads
              << " threads, separator '" << options.separator << "', no count " << options.noCount
              << ", reverse " << (direction == Direction::kSmallestFirst);
        }
      }
    }
    // Long enough for the writer's threads, each making its parts from the runs of the counts.
    const std::vector<std::int32_t> values = randomValues(random, 600000, 0, 9999);
    separated.threads = 8;
    EXPECT_TRUE(byCounts(listText(values), separated,
                         {.minBytes = 1, .minValues = 1, .minThreadBytes = 1}) ==
                usually(values, separated))
        << "on the writer's threads";
  }
}

// A list that the counting sort would not take, or that is not plain, goes another way, having
// written nothing: also where the sample promised a narrow span and only the scan finds out.
TEST(CountPass, DeclinesEveryOtherList) {
  std::mt19937 random(37);
  const std::vector<std::int32_t> narrow = randomValues(random, 60000, 0, 99);
  const std::string body = listText(narrow).substr(listText(narrow).find('\n') + 1);
  Options narrowOption;
  narrowOption.narrow = true;
  Options noCount;
  noCount.noCount = true;
  const struct {
    const char* what;
    std::string text;
    Options options;
  } cases[] = {
      {"a value far outside, past the samples", "60001\n" + body + "2147483647", {}},
      {"a value within the counters that widens the span past the count",
       "60001\n" + body + "61000",
       {}},
      {"the same without a count", body + "61000", noCount},
      {"fewer values than the count", "60001\n" + body, {}},
      {"more values than the count", "59999\n" + body, {}},
      {"an item that is not plain", "60001\n" + body + "7x", {}},
      {"an item that is not plain, early", "60001\n1 x " + body, {}},
      {"values over a wide span", listText(randomValues(random, 60000, -1000000, 1000000)), {}},
      {"--narrow", listText(narrow), narrowOption},
  };
  for (const auto& c : cases) {
    Options options = c.options;
    if (options.threads == 0) options.threads = 4;
    EXPECT_EQ(byCounts(c.text, options,
                       {.minBytes = 1, .readBytes = 4096, .minValues = 1, .minThreadBytes = 1}),
              "declined")
        << c.what;
  }
  // A file shorter than the ranged reading takes, with the default sizes.
  Options options;
  options.threads = 4;
  EXPECT_EQ(byCounts(listText(narrow), options, {}), "declined");
}

// With the default sizes, a file of a MiB and more is counted, on one thread as on more, and one
// just below goes the usual way.
TEST(CountPass, CountsAFileFromAMiBOn) {
  std::mt19937 random(38);
  // Values below 10^4 take about five bytes each, with their space.
  const std::vector<std::int32_t> longer = randomValues(random, 400000, 0, 9999);
  const std::vector<std::int32_t> shorter = randomValues(random, 150000, 0, 99);
  for (const int threads : {1, 4}) {
    Options options;
    options.threads = threads;
    EXPECT_TRUE(byCounts(listText(longer), options, {}) == usually(longer, options)) << threads;
    EXPECT_EQ(byCounts(listText(shorter), options, {}), "declined") << threads;
  }
}

}  // namespace
}  // namespace catorder
