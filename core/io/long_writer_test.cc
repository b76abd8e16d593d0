// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/base/failure.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

using testing::longListOf;

std::string writtenText(const LongList& list, bool newline) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  writeLongValues(fd, list, newline);
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteLongValues, WritesTextsBackToBack) {
  const std::string huge = "1" + std::string(200000, '3');
  const LongList list = longListOf({"-000", "5", huge, "-42", "0"});
  EXPECT_EQ(writtenText(list, false), "05" + huge + "-420");
  EXPECT_EQ(writtenText(list, true), "05" + huge + "-420\n");
  EXPECT_EQ(writtenText(longListOf({}), true), "\n");
}

TEST(WriteLongValues, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  try {
    writeLongValues(fd, longListOf({"1", "2"}));
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "write error: No space left on device");
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
