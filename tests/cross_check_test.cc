// The two arrangers must write the same text for every input that both accept with --narrow,
// and by default (the wide comparison) for every input; pivotcat's radix sort must write what its
// partition sort does. All of it in both directions: largest first, and the reverse order.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/number_list.h"
#include "core/order/written_order.h"
#include "core/sort/counting_sort.h"
#include "core/sort/radix_sort.h"
#include "paircat/exchange_sort.h"
#include "pivotcat/arrange.h"
#include "pivotcat/one_pass.h"
#include "pivotcat/one_thread_pass.h"
#include "pivotcat/pass_rules.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"
#include "tests/support/standard_output.h"

namespace catorder {
namespace {

using testing::joinedText;

std::string byQuickSort(std::vector<std::int32_t> values) {
  quickSort(values, 0, static_cast<int>(values.size()) - 1);
  return joinedText(values);
}

std::string byExchangeSort(const std::vector<std::int32_t>& values, bool wide = false) {
  d = values;
  n = static_cast<std::int32_t>(values.size());
  exchangeSort(wide);
  return joinedText(d);
}

std::string byRadixSort(std::vector<std::int32_t> values) {
  radixSort(values);
  return joinedText(values);
}

std::string byPivotcat(std::vector<std::int32_t> values, bool wide, int threads = 1) {
  arrangeList(values, wide, threads);
  return joinedText(values);
}

// Lists that both accept: every pair has at most ten digits between them and fits 32 bits.
std::vector<std::vector<std::int32_t>> acceptedByBoth(std::mt19937& random) {
  const std::vector<std::int32_t> family = {12,   1212, 121, 12121, 0,  0,   1,     11, 111,
                                            1111, 9,    99,  999,   -1, -12, -1212, 5,  55};
  std::vector<std::vector<std::int32_t>> lists;
  for (const std::size_t size : {2UL, 3UL, 10UL, 100UL, 1000UL, 2000UL}) {
    lists.push_back(testing::randomValues(random, size, -99999, 9999));
    lists.push_back(testing::randomValues(random, size, 0, 99));
    std::vector<std::int32_t> equivalent;
    std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
    for (std::size_t i = 0; i < size; ++i) equivalent.push_back(family[pick(random)]);
    lists.push_back(equivalent);
  }
  return lists;
}

// Each test runs once in each direction, against the plain reference in that direction.
class CrossCheck : public ::testing::TestWithParam<Direction> {
 protected:
  void SetUp() override { setDirection(GetParam()); }
  void TearDown() override { setDirection(Direction::kLargestFirst); }

  [[nodiscard]] std::string expected(const std::vector<std::int32_t>& values) const {
    return testing::arrangedByStrings(
        values, {.reverse = GetParam() == Direction::kSmallestFirst, .separator = ""});
  }
};

TEST_P(CrossCheck, BothSortsWriteTheSameText) {
  std::mt19937 random(4);
  for (const std::vector<std::int32_t>& values : acceptedByBoth(random)) {
    EXPECT_EQ(byQuickSort(values), expected(values)) << "size " << values.size();
    EXPECT_EQ(byExchangeSort(values), expected(values)) << "size " << values.size();
  }
}

TEST(CrossCheckLargestFirst, BothSortsFindTheLargestNumber) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    const std::vector<std::int32_t> values =
        testing::randomValues(random, static_cast<std::size_t>(round % 7 + 1), 0, 9999);
    const std::string largest = testing::largestByBruteForce(values);
    ASSERT_EQ(byQuickSort(values), largest) << joinedText(values);
    ASSERT_EQ(byExchangeSort(values), largest) << joinedText(values);
  }
}

TEST_P(CrossCheck, WideSortsWriteTheSameTextForEveryList) {
  std::mt19937 random(16);
  for (int round = 0; round < 60; ++round) {
    const auto size = static_cast<std::size_t>(round < 50 ? round : 1500);
    std::vector<std::int32_t> values(size);
    for (std::int32_t& value : values) value = testing::valueOfAnyLength(random);
    if (round % 3 == 0) {
      // Mostly ten-digit values, which meet in pairs that no 64-bit key fits.
      for (std::int32_t& value : values) value = value / 2 + 1073741824;
    }
    EXPECT_EQ(byPivotcat(values, true), expected(values)) << "size " << size;
    EXPECT_EQ(byExchangeSort(values, true), expected(values)) << "size " << size;
  }
}

TEST_P(CrossCheck, RadixSortWritesWhatThePartitionsWrite) {
  // Every list without a non-negative ten-digit value: the partition sort accepts it, and
  // pivotcat sorts it by keys instead.
  std::mt19937 random(17);
  for (int round = 0; round < 60; ++round) {
    const auto size = static_cast<std::size_t>(round < 50 ? round * 3 : 20000);
    std::vector<std::int32_t> values(size);
    for (std::int32_t& value : values) value = testing::valueOfAnyLength(random) % 1000000000;
    const std::string partitioned = byQuickSort(values);
    EXPECT_EQ(partitioned, expected(values)) << "size " << size;
    EXPECT_EQ(byRadixSort(values), partitioned) << "size " << size;
    EXPECT_EQ(byPivotcat(values, false), partitioned) << "size " << size;
  }
}

TEST_P(CrossCheck, ThreadsWriteWhatOneThreadWrites) {
  // Lists long enough for the threads to take over, of each shape that takes its own path: keys
  // of every digit count and sign, near ties, a narrow span (counted), and, by default, every
  // 32-bit value.
  std::mt19937 random(18);
  std::vector<std::vector<std::int32_t>> lists = {
      testing::randomValues(random, 300000, -999999999, 999999999),
      testing::randomValues(random, 300000, 100000000, 999999999),
      testing::randomValues(random, 300000, 0, 70000),
      testing::randomValues(random, 300000, 0, 99),
  };
  std::vector<std::int32_t> nearTies(300000);
  const std::vector<std::int32_t> family = {1, 11, 111, 1111, 11111, 111111112, 111111110, -1};
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : nearTies) value = family[pick(random)];
  lists.push_back(nearTies);
  // Arranged already, and one value out of place.
  std::vector<std::int32_t> arranged = lists[0];
  arrangeList(arranged, false);
  lists.push_back(arranged);
  std::swap(arranged[1000], arranged[200000]);
  lists.push_back(arranged);
  for (const std::vector<std::int32_t>& values : lists) {
    const std::string oneThread = byPivotcat(values, false);
    for (const int threads : {2, 3, 8}) {
      EXPECT_TRUE(byPivotcat(values, false, threads) == oneThread)
          << "size " << values.size() << ", " << threads << " threads";
    }
  }
  std::vector<std::int32_t> any(300000);
  for (std::int32_t& value : any) value = testing::valueOfAnyLength(random);
  EXPECT_TRUE(byPivotcat(any, true, 4) == byPivotcat(any, true));
  EXPECT_TRUE(byPivotcat(any, true, 4) == expected(any));
}

// What arrange (arrangeFileInOnePass, or arrangeFileOnOneThread) writes for values in a counted
// file, or "declined".
using ArrangeFile = bool (*)(const Options&, FileRanges);
std::string byOnePass(const std::vector<std::int32_t>& values, Options options, FileRanges sizes,
                      ArrangeFile arrange = arrangeFileInOnePass) {
  std::string text = std::to_string(values.size()) + "\n";
  for (const std::int32_t value : values) text += std::to_string(value) + " ";
  // A name of its own: the tests of the two directions may run at once.
  std::string path = ::testing::TempDir() + "one_pass_list_XXXXXX";
  const int list = mkstemp(path.data());
  EXPECT_GE(list, 0);
  EXPECT_EQ(write(list, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(list);
  options.files = {path};
  bool taken = false;
  const std::string written = testing::standardOutputOf([&] { taken = arrange(options, sizes); });
  std::remove(path.c_str());
  return taken ? written : "declined";
}

TEST_P(CrossCheck, OnePassFromTextToBucketsWritesWhatTheReferenceWrites) {
  // Files cut into many ranges and read a few bytes at a time (just more than the longest item);
  // every 32-bit value, ten-digit ones
  // among them, with a separator and a line break too.
  std::mt19937 random(21);
  for (int round = 0; round < 40; ++round) {
    const auto size = static_cast<std::size_t>(round < 30 ? round + 1 : 3000);
    std::vector<std::int32_t> values(size);
    for (std::int32_t& value : values) value = testing::valueOfAnyLength(random);
    if (round % 4 == 1) {
      // Many equivalent values, whose order shows with a separator, over a wide span.
      const std::vector<std::int32_t> family = {1,  11, 111,  9,  99,         999,
                                                12, 0,  1212, -1, 2000000000, -2000000000};
      std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
      for (std::int32_t& value : values) value = family[pick(random)];
    }
    Options options;
    options.threads = round % 2 == 0 ? 3 : 8;
    const FileRanges sizes{.minBytes = 1,
                           .readBytes = round % 3 == 0 ? 4096U : 16U,
                           .minValues = 1,
                           .minThreadBytes = 1};
    // A narrow span is left to the counting sort.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (countingSortPays(*low, *high, size)) {
      EXPECT_EQ(byOnePass(values, options, sizes), "declined") << "size " << size;
      continue;
    }
    EXPECT_EQ(byOnePass(values, options, sizes), expected(values)) << "size " << size;
    options.separator = ", ";
    options.newline = true;
    // With a separator the order of equivalent values shows: it is the one-thread sort's.
    std::vector<std::int32_t> sorted = values;
    arrangeList(sorted, true);
    EXPECT_EQ(byOnePass(values, options, sizes),
              joinedText(sorted, WriteRules{.separator = ", ", .newline = true}))
        << "size " << size << ", separator";
  }
}

TEST_P(CrossCheck, OnePassTakesAListWhoseKeysSpreadInAnyOrder) {
  // Values in 64 clusters, each in a bucket or two of its own: spread enough for the one pass.
  // In order, or clustered in the file, the start of each range holds one cluster, and a sample
  // from there once found the list bunched; a list truly bunched (a few buckets) goes the usual
  // way.
  std::mt19937 random(22);
  std::vector<std::int32_t> clusters;
  for (std::int32_t c = 0; c < 64; ++c) {
    const std::vector<std::int32_t> cluster =
        testing::randomValues(random, 6000, 100000000 + c * 10000000, 100100000 + c * 10000000);
    clusters.insert(clusters.end(), cluster.begin(), cluster.end());
  }
  std::vector<std::int32_t> sorted = clusters;
  arrangeList(sorted, true);
  std::vector<std::int32_t> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::int32_t> uniform =
      testing::randomValues(random, 300000, -2147483647, 2147483647);
  arrangeList(uniform, true);
  const FileRanges sizes{.minBytes = 1, .readBytes = 4096, .minValues = 1, .minThreadBytes = 1};
  for (const std::vector<std::int32_t>* values : {&clusters, &sorted, &reversed, &uniform}) {
    const std::string written = expected(*values);
    for (const int threads : {3, 8}) {
      Options options;
      options.threads = threads;
      EXPECT_TRUE(byOnePass(*values, options, sizes) == written)
          << values->size() << " values, " << threads << " threads";
    }
  }
  Options options;
  options.threads = 8;
  const std::vector<std::int32_t> bunched =
      testing::randomValues(random, 300000, 100000000, 101000000);
  EXPECT_EQ(byOnePass(bunched, options, sizes), "declined");
}

TEST_P(CrossCheck, OneThreadPassWritesWhatTheReferenceWrites) {
  // Files cut into ranges and read a few bytes at a time, as above; equivalent values many to a
  // bucket (chains of several blocks), every 32-bit value, a separator and a line break.
  std::mt19937 random(23);
  const FileRanges sizes{.minBytes = 1, .readBytes = 16, .minValues = 1, .minThreadBytes = 1};
  const std::vector<std::int32_t> family = {1,  11, 111,  9,  99,         999,
                                            12, 0,  1212, -1, 2000000000, -2000000000};
  for (const std::size_t size : {1UL, 2UL, 7UL, 3000UL, 20000UL}) {
    std::vector<std::int32_t> any(size);
    for (std::int32_t& value : any) value = testing::valueOfAnyLength(random);
    std::vector<std::int32_t> equivalent(size);
    std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
    for (std::int32_t& value : equivalent) value = family[pick(random)];
    // Negative values past the sample's last window alone: their buckets are the coarse ones.
    std::vector<std::int32_t> fewNegative = testing::randomValues(random, size, 0, 2147483647);
    for (std::size_t i = size - std::min<std::size_t>(size, 3); i < size; ++i) {
      fewNegative[i] = -fewNegative[i];
    }
    for (const std::vector<std::int32_t>* values : {&any, &equivalent, &fewNegative}) {
      Options options;
      options.threads = 1;
      const auto [low, high] = std::minmax_element(values->begin(), values->end());
      if (countingSortPays(*low, *high, size)) {
        EXPECT_EQ(byOnePass(*values, options, sizes, arrangeFileOnOneThread), "declined");
        continue;
      }
      EXPECT_EQ(byOnePass(*values, options, sizes, arrangeFileOnOneThread), expected(*values))
          << "size " << size;
      options.separator = ", ";
      options.newline = true;
      std::vector<std::int32_t> sorted = *values;
      arrangeList(sorted, true);
      EXPECT_EQ(byOnePass(*values, options, sizes, arrangeFileOnOneThread),
                joinedText(sorted, WriteRules{.separator = ", ", .newline = true}))
          << "size " << size << ", separator";
    }
  }
}

TEST_P(CrossCheck, OneThreadPassWritesAListInOrderAsItStands) {
  // A list in written order, and one of equivalent values in the order that the usual way leaves
  // them, which shows with a separator; each read in runs of a value or two (so that an order
  // broken between runs must be seen at their seam) and of many.
  std::mt19937 random(25);
  std::vector<std::int32_t> uniform =
      testing::randomValues(random, 100000, -2147483647, 2147483647);
  arrangeList(uniform, true);
  const std::vector<std::int32_t> family = {1,  11, 111,  9,  99,         999,
                                            12, 0,  1212, -1, 2000000000, -2000000000};
  std::vector<std::int32_t> equivalent(100000);
  std::uniform_int_distribution<std::size_t> pick(0, family.size() - 1);
  for (std::int32_t& value : equivalent) value = family[pick(random)];
  arrangeList(equivalent, true);
  for (const unsigned readBytes : {16U, 4096U}) {
    const FileRanges sizes{
        .minBytes = 1, .readBytes = readBytes, .minValues = 1, .minThreadBytes = 1};
    for (const std::vector<std::int32_t>* values : {&uniform, &equivalent}) {
      Options options;
      options.threads = 1;
      options.separator = ",";
      EXPECT_TRUE(byOnePass(*values, options, sizes, arrangeFileOnOneThread) ==
                  joinedText(*values, WriteRules{.separator = ","}))
          << readBytes;
      options.noCount = true;
      std::vector<std::int32_t> withCount(values->size() + 1,
                                          static_cast<std::int32_t>(values->size()));
      std::copy(values->begin(), values->end(), withCount.begin() + 1);
      arrangeList(withCount, true);
      EXPECT_TRUE(byOnePass(*values, options, sizes, arrangeFileOnOneThread) ==
                  joinedText(withCount, WriteRules{.separator = ","}))
          << readBytes << " without a count";
      // The first value written moved to the end, past the sample's last window: the list is no
      // longer in order, and goes the usual way.
      std::vector<std::int32_t> lastOutOfPlace = *values;
      std::rotate(lastOutOfPlace.begin(), lastOutOfPlace.begin() + 1, lastOutOfPlace.end());
      options.noCount = false;
      EXPECT_EQ(byOnePass(lastOutOfPlace, options, sizes, arrangeFileOnOneThread), "declined")
          << readBytes;
    }
  }
}

TEST_P(CrossCheck, OneThreadPassLeavesOtherListsToTheUsualWay) {
  std::mt19937 random(24);
  const FileRanges sizes{.minBytes = 1, .readBytes = 4096, .minValues = 1, .minThreadBytes = 1};
  const std::vector<std::int32_t> uniform =
      testing::randomValues(random, 5000, -2147483647, 2147483647);
  Options options;
  options.threads = 1;
  // Halves of a list in order, the second first: each bucket is in order already, and so is
  // each half, but not the whole.
  std::vector<std::int32_t> sorted = uniform;
  arrangeList(sorted, true);
  std::vector<std::int32_t> halves(sorted.begin() + 2500, sorted.end());
  halves.insert(halves.end(), sorted.begin(), sorted.begin() + 2500);
  EXPECT_TRUE(byOnePass(halves, options, sizes, arrangeFileOnOneThread) == expected(sorted));
  // Keys bunched into a bucket or two, a narrow span, more threads, --narrow: the usual way's.
  EXPECT_EQ(byOnePass(testing::randomValues(random, 300000, 100000000, 101000000), options, sizes,
                      arrangeFileOnOneThread),
            "declined");
  EXPECT_EQ(byOnePass(testing::randomValues(random, 5000, 0, 999), options, sizes,
                      arrangeFileOnOneThread),
            "declined");
  Options threads = options;
  threads.threads = 2;
  EXPECT_EQ(byOnePass(uniform, threads, sizes, arrangeFileOnOneThread), "declined");
  Options narrow = options;
  narrow.narrow = true;
  EXPECT_EQ(byOnePass(uniform, narrow, sizes, arrangeFileOnOneThread), "declined");
  Options noCount = options;
  noCount.noCount = true;
  // Read without a count, the count is one more value, and the list still arranged whole.
  std::vector<std::int32_t> withCount(uniform.size() + 1,
                                      static_cast<std::int32_t>(uniform.size()));
  std::copy(uniform.begin(), uniform.end(), withCount.begin() + 1);
  EXPECT_TRUE(byOnePass(uniform, noCount, sizes, arrangeFileOnOneThread) == expected(withCount));
}

TEST_P(CrossCheck, AFileTooShortForTwoThreadsSharesGoesOnOneThread) {
  // The default share a thread: a file of less than two shares, asked for on eight threads, is
  // the one-thread pass's; one of two shares and more is the threads'. Nine-digit values take ten
  // bytes each with their space.
  std::mt19937 random(26);
  const FileRanges sizes{.minBytes = 1, .readBytes = 4096, .minValues = 1};
  Options options;
  options.threads = 8;
  for (const std::vector<std::int32_t>& values :
       {testing::randomValues(random, 5000, 100000000, 999999999),
        testing::randomValues(random, 2 * kPassBytesPerThread / 10 - 1000, 100000000, 999999999)}) {
    EXPECT_EQ(byOnePass(values, options, sizes), "declined") << values.size();
    EXPECT_TRUE(byOnePass(values, options, sizes, arrangeFileOnOneThread) == expected(values))
        << values.size();
  }
  const std::vector<std::int32_t> twoShares =
      testing::randomValues(random, 2 * kPassBytesPerThread / 10 + 1000, 100000000, 999999999);
  EXPECT_TRUE(byOnePass(twoShares, options, sizes) == expected(twoShares));
  EXPECT_EQ(byOnePass(twoShares, options, sizes, arrangeFileOnOneThread), "declined");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, CrossCheck,
                         ::testing::Values(Direction::kLargestFirst, Direction::kSmallestFirst),
                         [](const ::testing::TestParamInfo<Direction>& param) {
                           return std::string(param.param == Direction::kLargestFirst
                                                  ? "LargestFirst"
                                                  : "SmallestFirst");
                         });

}  // namespace
}  // namespace catorder
