/*
 * Checks that writeValuesInParallel puts the same bytes into a file as the single-threaded
 * writeValues, and that a failing write reaches the caller as a Failure. Both writers go through
 * writtenText, which gives each call a fresh temporary file and reads it back. Several lists are
 * sized around kValuesPerWritePart, where a mistake at the seam between two parts would show.
 */
#include "core/parallel_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/list_writer.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

// At eleven characters, -2147483648 is the longest text a 32-bit value can have.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// What a writer puts into a file.
template <class Write>
std::string writtenText(Write write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  write(fd);
  // Seeking to the end gives the file's size wherever the writer left the offset; pread then reads
  // from 0 regardless of it.
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteValuesInParallel, WritesWhatOneThreadWrites) {
  std::mt19937 random(5);
  std::vector<std::vector<std::int32_t>> lists = {{}, {0}, {0, 0}, {kMin}, {kMin, kMax, -1, 0, 9}};
  // Around the part boundaries, longest texts across them.
  for (const std::size_t n : {kValuesPerWritePart - 1, kValuesPerWritePart, kValuesPerWritePart + 1,
                              3 * kValuesPerWritePart, 3 * kValuesPerWritePart + 1})
    lists.push_back(std::vector<std::int32_t>(n, kMin));
  for (const std::size_t n : {kValuesPerWritePart + 1, 5 * kValuesPerWritePart - 1})
    lists.push_back(testing::randomValues(random, n, kMin, kMax));
  lists.push_back(testing::randomValues(random, 2 * kValuesPerWritePart, 0, 9));

  for (const auto& values : lists) {
    for (const bool newline : {false, true}) {
      const std::string expected = writtenText([&](int fd) { writeValues(fd, values, newline); });
      // Checks the reference itself against a separately built text: {0} must take one byte, or
      // two with the newline.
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

TEST(WriteValuesInParallel, ReportsAFullDevice) {
  // On Linux, writes to this device fail with ENOSPC, the error whose text is expected below.
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  // Many parts, so that later parts are waiting for their turn when the first write fails.
  const std::vector<std::int32_t> values(20 * kValuesPerWritePart, 7);
  for (const int threads : {1, 2, 8}) {
    try {
      // Made inside the try, so the crew is destroyed before the handler runs.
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
