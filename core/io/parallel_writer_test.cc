// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "core/io/list_writer.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// What a writer puts into a file.
template <class Write>
std::string writtenText(Write write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  write(fd);
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

// What a writer puts into a pipe of pipeBytes, read as it comes by a thread.
template <class Write>
std::string pipedText(std::size_t pipeBytes, Write write) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  EXPECT_EQ(fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(pipeBytes)), static_cast<int>(pipeBytes));
  std::string text;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<std::size_t>(got));
  });
  write(fds[1]);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  return text;
}

// Into a pipe the parts are as long as the pipe: the same bytes at the parts' new boundaries,
// for short and long texts a value and with separators, on one thread and on several.
TEST(WriteValuesInParallel, WritesWhatOneThreadWritesIntoAPipe) {
  std::mt19937 random(7);
  const std::vector<std::int32_t> lists[] = {
      testing::randomValues(random, kMinParallelWriteValues + 3 * kValuesPerWritePart + 1, kMin,
                            kMax),
      testing::randomValues(random, 3 * kMinParallelWriteValues + 1, 0, 9),
  };
  for (const auto& values : lists) {
    for (const WriteRules& rules : {WriteRules{}, WriteRules{.newline = true},
                                    WriteRules{.separator = std::string(40, '-')}}) {
      const std::string expected = testing::joinedText(values, rules);
      for (const std::size_t pipeBytes : {std::size_t{65536}, std::size_t{1} << 20}) {
        EXPECT_TRUE(pipedText(pipeBytes, [&](int fd) { writeValues(fd, values, rules); }) ==
                    expected)
            << values.size() << " values, one thread, pipe of " << pipeBytes;
        for (const int threads : {2, 8}) {
          Crew crew(threads);
          EXPECT_TRUE(pipedText(pipeBytes,
                                [&](int fd) { writeValuesInParallel(fd, values, rules, crew); }) ==
                      expected)
              << values.size() << " values, separator " << rules.separator.size() << ", " << threads
              << " threads, pipe of " << pipeBytes;
        }
      }
    }
  }
}

TEST(WriteValuesInParallel, WritesWhatOneThreadWrites) {
  std::mt19937 random(5);
  std::vector<std::vector<std::int32_t>> lists = {{}, {0}, {0, 0}, {kMin}, {kMin, kMax, -1, 0, 9}};
  // Around the length where the threads start, and around the part boundaries past it, with
  // the longest texts across them.
  constexpr std::size_t kFirst = kMinParallelWriteValues;
  constexpr std::size_t kPart = kValuesPerWritePart;
  for (const std::size_t n :
       {kFirst - 1, kFirst, kFirst + 1, kFirst + kPart - 1, kFirst + kPart, kFirst + 3 * kPart + 1})
    lists.push_back(std::vector<std::int32_t>(n, kMin));
  lists.push_back(testing::randomValues(random, kFirst + 5 * kPart - 1, kMin, kMax));
  lists.push_back(testing::randomValues(random, kFirst + kPart / 2, 0, 9));

  for (const auto& values : lists) {
    for (const bool newline : {false, true}) {
      const std::string expected =
          writtenText([&](int fd) { writeValues(fd, values, {.newline = newline}); });
      ASSERT_EQ(expected.size(), testing::joinedText(values).size() + (newline ? 1 : 0));
      for (const int threads : {1, 2, 3, 8}) {
        Crew crew(threads);
        EXPECT_EQ(writtenText([&](int fd) {
                    writeValuesInParallel(fd, values, {.newline = newline}, crew);
                  }),
                  expected)
            << values.size() << " values, newline " << newline << ", " << threads << " threads";
      }
    }
  }
}

// Whether the threads start depends on how long the text is: short texts stay on one thread,
// long ones go to the threads, and both must come out as one thread writes them.
TEST(WriteValuesOnThreads, WritesWhatOneThreadWritesOnEitherPath) {
  std::mt19937 random(6);
  constexpr std::size_t kLong = std::size_t{1} << 20;
  const std::vector<std::int32_t> lists[] = {
      testing::randomValues(random, kLong, 0, 9),                  // 1 MiB: one thread
      testing::randomValues(random, kLong / 2, kMin, kMax),        // 5.6 MiB: one thread
      testing::randomValues(random, kLong, 100000000, 999999999),  // 9 MiB: two threads
      testing::randomValues(random, kLong, kMin, kMax),            // 11 MiB: two threads
  };
  for (const auto& values : lists) {
    for (const bool newline : {false, true}) {
      const std::string expected =
          writtenText([&](int fd) { writeValues(fd, values, {.newline = newline}); });
      for (const int threads : {1, 3, 16}) {
        EXPECT_EQ(writtenText([&](int fd) {
                    writeValuesOnThreads(fd, values, {.newline = newline}, threads);
                  }),
                  expected)
            << expected.size() << " bytes, newline " << newline << ", " << threads << " threads";
      }
    }
  }
}

// A separator between the last value of one part and the first of the next; and one so long
// that a part's text overfills its buffer, which the part then writes out in its turn before it
// is done.
TEST(WriteValuesInParallel, SeparatorBetweenEachTwoValues) {
  std::mt19937 random(9);
  const std::vector<std::int32_t> lists[] = {
      testing::randomValues(random, kMinParallelWriteValues + 3 * kValuesPerWritePart + 1, kMin,
                            kMax),
      testing::randomValues(random, kMinParallelWriteValues + kValuesPerWritePart / 2, 0, 9),
  };
  const std::string overfilling(40, '-');
  for (const auto& values : lists) {
    for (const WriteRules& rules :
         {WriteRules{.separator = ","}, WriteRules{.separator = overfilling, .newline = true}}) {
      const std::string expected = testing::joinedText(values, rules);
      for (const int threads : {1, 2, 3, 8}) {
        Crew crew(threads);
        EXPECT_EQ(writtenText([&](int fd) { writeValuesInParallel(fd, values, rules, crew); }),
                  expected)
            << values.size() << " values, separator " << rules.separator << ", " << threads
            << " threads";
      }
    }
  }
}

// The separator's bytes count towards the text that starts the threads: 2^19 one-digit values
// alone stay on one thread, and with a separator of 16 bytes go to two.
TEST(WriteValuesOnThreads, SeparatorOnEitherPath) {
  std::mt19937 random(10);
  const std::vector<std::int32_t> values =
      testing::randomValues(random, std::size_t{1} << 19, 0, 9);
  for (const WriteRules& rules :
       {WriteRules{.separator = " "}, WriteRules{.separator = std::string(16, ' ')}}) {
    const std::string expected = testing::joinedText(values, rules);
    for (const int threads : {1, 3, 16}) {
      EXPECT_EQ(writtenText([&](int fd) { writeValuesOnThreads(fd, values, rules, threads); }),
                expected)
          << rules.separator.size() << "-byte separator, " << threads << " threads";
    }
  }
}

// A list made a part at a time writes what the list held whole writes: on one thread (short
// lists, or a crew of one) and on several, into a file and into a pipe, with each way of writing,
// and the values are asked for only within the list.
TEST(WriteMadeValuesInParallel, WritesWhatWriteValuesWrites) {
  std::mt19937 random(11);
  std::vector<std::vector<std::int32_t>> lists = {{}, {kMin}, {0, 0}};
  lists.push_back(testing::randomValues(random, kValuesPerWritePart + 1, kMin, kMax));
  lists.push_back(testing::randomValues(
      random, kMinParallelWriteValues + 3 * kValuesPerWritePart + 1, kMin, kMax));
  lists.push_back(testing::randomValues(random, 2 * kMinParallelWriteValues + 7, 0, 99));
  for (const auto& values : lists) {
    // The bound as a caller gives it: its values' longest text.
    std::size_t longest = 1;
    for (const std::int32_t value : values) longest = std::max(longest, textLength(value));
    bool within = true;
    const MakeValues make = [&](std::size_t from, std::size_t size, std::int32_t* out) {
      within = within && size > 0 && from + size <= values.size();
      if (within) std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(from), size, out);
    };
    for (const WriteRules& rules :
         {WriteRules{}, WriteRules{.newline = true},
          WriteRules{.separator = std::string(40, '-'), .newline = true}}) {
      const std::string expected = testing::joinedText(values, rules);
      for (const int threads : {1, 2, 8}) {
        Crew crew(threads);
        EXPECT_TRUE(writtenText([&](int fd) {
                      writeMadeValuesInParallel(fd, values.size(), make, longest, rules, crew);
                    }) == expected)
            << values.size() << " values, separator " << rules.separator.size() << ", " << threads
            << " threads";
        EXPECT_TRUE(pipedText(std::size_t{1} << 16,
                              [&](int fd) {
                                writeMadeValuesInParallel(fd, values.size(), make, longest, rules,
                                                          crew);
                              }) == expected)
            << values.size() << " values into a pipe, " << threads << " threads";
      }
    }
    EXPECT_TRUE(within) << values.size() << " values";
  }
}

TEST(WriteValuesInParallel, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // Many parts, so that later parts are waiting for their turn when the first write fails; with
  // a long separator, a part also waits for its turn before it is done.
  const std::vector<std::int32_t> values(kMinParallelWriteValues + 20 * kValuesPerWritePart, 7);
  for (const WriteRules& rules : {WriteRules{}, WriteRules{.separator = std::string(40, '-')}}) {
    for (const int threads : {1, 2, 8}) {
      try {
        Crew crew(threads);
        writeValuesInParallel(fd, values, rules, crew);
        ADD_FAILURE() << "no Failure with " << threads << " threads";
      } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "write error: No space left on device") << threads;
      }
    }
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
