/*
 * Runs writeValues against real descriptors: a temporary file whose content is read back and
 * compared, and a device that refuses every write.
 */
#include "core/list_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/support/arrangement.h"

namespace catorder {
namespace {

std::string writtenText(const std::vector<std::int32_t>& values) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  writeValues(fd, values);
  // writeValues goes straight to the descriptor, past the FILE's own buffer, so the end offset is
  // already the full length of the text.
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteValues, WritesDecimalTextsBackToBack) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(writtenText({}), "");
  EXPECT_EQ(writtenText({0, 0}), "00");
  EXPECT_EQ(writtenText({9, 5, 34, 3, 30}), "9534330");
  EXPECT_EQ(writtenText({2, -1, kMin}), "2-1-2147483648");
}

TEST(WriteValues, LongListsSpanManyBuffers) {
  // The fixed seed repeats the same list. At one character or more per value, 300000 values
  // overflow the 65536-byte buffer at least four times.
  std::mt19937 random(7);
  const std::vector<std::int32_t> values =
      testing::randomValues(random, 300000, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(writtenText(values), testing::joinedText(values));
}

TEST(WriteValues, ReportsAFullDevice) {
  // On Linux, writes to /dev/full fail with ENOSPC. Three digits stay in the buffer until the
  // final writeAll, so that call is the one that fails.
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  try {
    writeValues(fd, std::vector<std::int32_t>{1, 2, 3});
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "write error: No space left on device");
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
