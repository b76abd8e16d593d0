// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/base/failure.h"
#include "core/io/output_text.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

using testing::longListOf;

std::string writtenText(const LongList& list, const WriteRules& rules) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  writeLongValues(fd, list, rules);
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteLongValues, WritesTextsBackToBack) {
  const std::string huge = "1" + std::string(200000, '3');
  const LongList list = longListOf({"-000", "5", huge, "-42", "0"});
  EXPECT_EQ(writtenText(list, {}), "05" + huge + "-420");
  EXPECT_EQ(writtenText(list, {.newline = true}), "05" + huge + "-420\n");
  EXPECT_EQ(writtenText(longListOf({}), {.newline = true}), "\n");
}

// The huge value and a separator longer than the buffer each cross its end.
TEST(WriteLongValues, SeparatorBetweenEachTwoValues) {
  const std::string huge = "-9" + std::string(200000, '8');
  const LongList list = longListOf({"-000", "5", huge, "-42"});
  EXPECT_EQ(writtenText(list, {.separator = ", "}), "0, 5, " + huge + ", -42");
  EXPECT_EQ(writtenText(list, {.separator = " ", .newline = true}), "0 5 " + huge + " -42\n");
  const std::string longer(kOutputBufferSize + 3, '.');
  EXPECT_EQ(writtenText(list, {.separator = longer}),
            "0" + longer + "5" + longer + huge + longer + "-42");
  EXPECT_EQ(writtenText(longListOf({"7"}), {.separator = ", ", .newline = true}), "7\n");
  EXPECT_EQ(writtenText(longListOf({}), {.separator = ", "}), "");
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
