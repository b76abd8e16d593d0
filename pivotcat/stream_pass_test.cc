#include "pivotcat/stream_pass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "core/io/list_reader.h"
#include "core/order/written_order.h"
#include "pivotcat/arrange.h"
#include "tests/support/arrangement.h"
#include "tests/support/direction_scope.h"
#include "tests/support/standard_output.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

using testing::joinedText;
using testing::randomValues;

// Windows of 4 KiB, so that lists of some thousand values cross many of them.
constexpr StreamSizes kSmall{.windowBytes = 4096, .minValues = 1000};

std::string listText(const std::vector<std::int32_t>& values) {
  std::string text = std::to_string(values.size()) + "\n";
  for (const std::int32_t value : values) text += std::to_string(value) + (value % 3 ? " " : "\n");
  return text;
}

// What arrangeStreamInOnePass writes for text fed through a pipe in pieces, the message of the
// Failure it throws, or "declined".
std::string streamed(const std::string& text, Options options, StreamSizes sizes = kSmall) {
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  // The writer stops at the first write that the reader's end no longer takes.
  std::thread writer([fd = ends[1], &text] {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = write(fd, text.data() + at, std::min<std::size_t>(1000, text.size() - at));
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    close(fd);
  });
  options.files = {"/dev/fd/" + std::to_string(ends[0])};
  std::string outcome;
  bool taken = false;
  try {
    outcome = testing::standardOutputOf([&] { taken = arrangeStreamInOnePass(options, sizes); });
  } catch (const Failure& failure) {
    taken = true;
    outcome = failure.what();
  }
  close(ends[0]);
  writer.join();
  EXPECT_TRUE(taken || outcome.empty()) << "declined after writing";
  return taken ? outcome : "declined";
}

// What the usual way gives: the list read by one thread, sorted as pivotcat sorts it, written by
// the rules; or the message of the Failure that the reading throws.
std::string usually(const std::string& text, const Options& options) {
  try {
    std::vector<std::int32_t> values =
        readValues(testing::textInPieces(text, 4096), listRules(options).read);
    arrangeList(values, true);
    return joinedText(values, listRules(options).write);
  } catch (const Failure& failure) {
    return failure.what();
  }
}

// Lists of many windows in both directions, with the options that the pass takes: the lists
// that it writes from its buckets, one whose bucket is too large for them, and equivalent
// values (12 and 1212).
TEST(StreamPass, WritesWhatTheUsualWayWrites) {
  std::mt19937 random(47);
  const std::vector<std::int32_t> family = {1, 11, 111, 12, 1212, 121, 0, 9, 99, 5, 55, 1000};
  std::vector<std::int32_t> equivalents(30000);
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : equivalents) value = family[pick(random)];
  std::vector<std::int32_t> sorted = randomValues(random, 40000, 0, 999999999);
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::vector<std::int32_t>> lists = {
      randomValues(random, 50000, 100000000, 999999999),
      randomValues(random, 50000, -2147483647 - 1, 2147483647),
      randomValues(random, 30000, 0, 9999),
      sorted,
      equivalents,
      std::vector<std::int32_t>(70000, 7),
  };
  Options strict;
  strict.strict = true;
  Options newline;
  newline.newline = true;
  newline.threads = 3;
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    const testing::DirectionScope scope(direction);
    for (std::size_t i = 0; i < lists.size(); ++i) {
      for (const Options& options : {Options{}, strict, newline}) {
        const std::string text = listText(lists[i]);
        EXPECT_EQ(streamed(text, options), usually(text, options)) << "list " << i;
      }
    }
  }
}

// Lists whose first window spans little, counted (here with windows large enough for a
// sample): a few values many times over, short values, one that widens after its first window
// (its counts then go into the buckets), and errors and short counts after values were counted.
TEST(StreamPass, CountsAListWhoseFirstWindowSpansLittle) {
  std::mt19937 random(8);
  std::vector<std::int32_t> widening = randomValues(random, 40000, 0, 99);
  const std::vector<std::int32_t> wide = randomValues(random, 40000, -999999999, 999999999);
  widening.insert(widening.end(), wide.begin(), wide.end());
  const std::string few = listText(randomValues(random, 200000, 0, 2));
  const std::string late = few.substr(0, few.size() - 300) + " x " + few.substr(few.size() - 300);
  const std::string counted = few.substr(few.find('\n'));
  const std::string texts[] = {
      few,
      listText(randomValues(random, 50000, 0, 9999)),
      listText(randomValues(random, 50000, -70000, -40000)),
      listText(widening),
      late,
      "200001" + counted,
      "199999" + counted + " x",
  };
  constexpr StreamSizes kSampled{.windowBytes = 1 << 16, .minValues = 1000};
  Options strict;
  strict.strict = true;
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    const testing::DirectionScope scope(direction);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      for (const Options& options : {Options{}, strict}) {
        EXPECT_EQ(streamed(texts[i], options, kSampled), usually(texts[i], options)) << i;
      }
    }
  }
  // Too little of the first window for a sample: the buckets, too large, are sorted as a whole.
  EXPECT_EQ(streamed(few, {}), usually(few, {}));
}

// Where the input turns out not to be the pass's once it has read some of it: the usual way's
// list or message, with the number that an error names, from the window where it shows.
TEST(StreamPass, GoesOnAsTheUsualWayFromWhereTheListStopsBeingPlain) {
  std::mt19937 random(5);
  const std::string body = listText(randomValues(random, 20000, -999999, 999999));
  const std::string values = body.substr(body.find('\n') + 1);
  const std::string late = values.substr(0, values.size() - 600);
  const std::string tail = values.substr(values.size() - 600);
  const struct {
    const char* name;
    std::string text;
    bool strict;
  } cases[] = {
      {"not an integer late", "20000 " + late + " x " + tail, false},
      {"out of range late", "20000 " + late + " 2147483648 " + tail, false},
      {"joined items late", "20000 " + late + " 3-4 " + tail, false},
      {"short count, zeros", "20003 " + values, false},
      {"short count, strict", "20003 " + values, true},
      {"long count, ignored", "19990 " + values + " x", false},
      {"long count, strict", "19990 " + values, true},
      {"text after, strict", "20000 " + values + " x", true},
      {"whitespace after, strict", "20000 " + values + "\n\n  \t", true},
      {"short list", "999 " + values, false},
      {"count not plain", "+20000 " + values, false},
      {"count too large", "99999999999 " + values, false},
      {"long item", "20000 " + std::string(9000, '1') + " " + values, false},
  };
  for (const auto& c : cases) {
    Options options;
    options.strict = c.strict;
    EXPECT_EQ(streamed(c.text, options), usually(c.text, options)) << c.name;
  }
}

// Only a pipe without a separator, a count or --narrow: the rest goes the usual way unread.
TEST(StreamPass, DeclinesWhatItDoesNotTakeBeforeReading) {
  const std::string text = listText(std::vector<std::int32_t>(5000, 3));
  Options separated;
  separated.separator = ",";
  Options uncounted;
  uncounted.noCount = true;
  Options narrow;
  narrow.narrow = true;
  Options oneThread;
  oneThread.threads = 1;
  for (const Options& options : {separated, uncounted, narrow, oneThread}) {
    EXPECT_EQ(streamed(text, options), "declined");
  }
  std::FILE* const file = std::tmpfile();
  ASSERT_EQ(write(fileno(file), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  Options regular;
  regular.files = {"/dev/fd/" + std::to_string(fileno(file))};
  EXPECT_FALSE(arrangeStreamInOnePass(regular, kSmall));
  std::fclose(file);
}

}  // namespace
}  // namespace catorder
