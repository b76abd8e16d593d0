// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/failure.h"
#include "core/io/output_text.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

using testing::longListOf;

// Tests the writers of long values by their exact bytes, and by the Failure they throw when the
// device is full. The helpers write a list to a temporary file through its descriptor, then read
// the file back as one string. The one-thread writer is checked against texts written out here;
// the parallel one must then give the same bytes as it does, whatever the number of threads and
// the size of a part.
std::string writtenText(const LongList& list, const WriteRules& rules) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  writeLongValues(fd, list, rules);
  // The offset of the file's end is its length. The pread below names its own offset, so the
  // position left at the end does not matter.
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

TEST(WriteLongValues, WritesTextsBackToBack) {
  const std::string huge = "1" + std::string(200000, '3');
  const LongList list = longListOf({"-000", "5", huge, "-42", "0"});
  // "-000" is written as "0": a zero keeps neither its sign nor its extra digits.
  EXPECT_EQ(writtenText(list, {}), "05" + huge + "-420");
  EXPECT_EQ(writtenText(list, {.newline = true}), "05" + huge + "-420\n");
  // An empty list still gets the line break that the rules ask for.
  EXPECT_EQ(writtenText(longListOf({}), {.newline = true}), "\n");
}

// The huge value and a separator longer than the buffer each cross its end.
TEST(WriteLongValues, SeparatorBetweenEachTwoValues) {
  const std::string huge = "-9" + std::string(200000, '8');
  const LongList list = longListOf({"-000", "5", huge, "-42"});
  EXPECT_EQ(writtenText(list, {.separator = ", "}), "0, 5, " + huge + ", -42");
  EXPECT_EQ(writtenText(list, {.separator = " ", .newline = true}), "0 5 " + huge + " -42\n");
  // Three bytes longer than the buffer, so it cannot fit in one piece even when the buffer is
  // empty.
  const std::string longer(kOutputBufferSize + 3, '.');
  EXPECT_EQ(writtenText(list, {.separator = longer}),
            "0" + longer + "5" + longer + huge + longer + "-42");
  EXPECT_EQ(writtenText(longListOf({"7"}), {.separator = ", ", .newline = true}), "7\n");
  EXPECT_EQ(writtenText(longListOf({}), {.separator = ", "}), "");
}

std::string writtenInParallel(const LongList& list, const WriteRules& rules, int threads,
                              std::size_t partValues) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int fd = fileno(file);
  Crew crew(threads);
  // Called directly because writeLongValuesOnThreads would hand lists this short, below 262144
  // values, to one thread.
  writeLongValuesInParallel(fd, list, rules, crew, partValues);
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
  std::fclose(file);
  return text;
}

// Parts of one value to many; a value longer than a part's buffer, and separators that overfill it.
TEST(WriteLongValuesInParallel, WritesWhatOneThreadWrites) {
  std::vector<std::string> items;
  for (int i = 0; i < 3000; ++i) items.push_back(std::to_string(i * 7919 % 100003 - 500));
  items[1234] = "-9" + std::string(300000, '8');
  const LongList list = longListOf(items);
  // The 1000-byte separator is there to fill buffers: in parts of 1000 values, the part with item
  // 1234 comes to over 1300000 bytes, more than kPartBufferSize (1048576).
  const WriteRules rulesOf[] = {{},
                                {.separator = "", .newline = true},
                                {.separator = ", ", .newline = true},
                                {.separator = std::string(1000, '.'), .newline = false}};
  for (const WriteRules& rules : rulesOf) {
    const std::string expected = writtenText(list, rules);
    for (const int threads : {1, 3, 8}) {
      // 3000 values make 3000, 429, 3 or 1 parts; at 7 a part the last holds 4. A single part,
      // like a single thread, goes through writeLongValues.
      for (const std::size_t part : {1UL, 7UL, 1000UL, 5000UL}) {
        ASSERT_EQ(writtenInParallel(list, rules, threads, part), expected)
            << rules.separator.size() << "-byte separator, " << threads << " threads, parts of "
            << part;
      }
    }
  }
  EXPECT_EQ(writtenInParallel(longListOf({}), {.separator = ",", .newline = true}, 4, 1), "\n");
}

// Writes to /dev/full fail with "no space left". The 5000 values make 313 parts, so others are
// still to come when one fails; the call must end with the Failure and not leave threads waiting
// for their turn.
TEST(WriteLongValuesInParallel, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  const LongList list = longListOf(std::vector<std::string>(5000, "12345"));
  for (const int threads : {2, 8}) {
    try {
      Crew crew(threads);
      writeLongValuesInParallel(fd, list, {.separator = ",", .newline = true}, crew, 16);
      ADD_FAILURE() << "no Failure with " << threads << " threads";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "write error: No space left on device") << threads;
    }
  }
  close(fd);
}

TEST(WriteLongValues, ReportsAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  try {
    // Two bytes of text must still reach the device before the call returns, or the error would go
    // unreported.
    writeLongValues(fd, longListOf({"1", "2"}));
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "write error: No space left on device");
  }
  close(fd);
}

}  // namespace
}  // namespace catorder
