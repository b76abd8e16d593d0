// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/parallel_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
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
      const std::string expected = writtenText([&](int fd) { writeValues(fd, values, newline); });
      ASSERT_EQ(expected.size(), testing::joinedText(values).size() + (newline ? 1 : 0));
      for (const int threads : {1, 2, 3, 8}) {
        Crew crew(threads);
        EXPECT_EQ(writtenText([&](int fd) { writeValuesInParallel(fd, values, newline, crew); }),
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
      const std::string expected = writtenText([&](int fd) { writeValues(fd, values, newline); });
      for (const int threads : {1, 3, 16}) {
        EXPECT_EQ(writtenText([&](int fd) { writeValuesOnThreads(fd, values, newline, threads); }),
                  expected)
            << expected.size() << " bytes, newline " << newline << ", " << threads << " threads";
      }
    }
  }
}

TEST(WriteValuesInParallel, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // Many parts, so that later parts are waiting for their turn when the first write fails.
  const std::vector<std::int32_t> values(kMinParallelWriteValues + 20 * kValuesPerWritePart, 7);
  for (const int threads : {1, 2, 8}) {
    try {
      Crew crew(threads);
      writeValuesInParallel(fd, values, false, crew);
      ADD_FAILURE() << "no Failure with " << threads << " threads";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "write error: No space left on device") << threads;
    }
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
