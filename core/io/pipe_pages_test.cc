// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/pipe_pages.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/failure.h"

namespace catorder {
namespace {

constexpr std::size_t kTextBytes = 3 * 4096 + 100;

std::string readUpTo(int fd, std::size_t size) {
  std::string text(size, '\0');
  std::size_t at = 0;
  while (at < size) {
    const ssize_t got = read(fd, text.data() + at, size - at);
    if (got <= 0) break;
    at += static_cast<std::size_t>(got);
  }
  text.resize(at);
  return text;
}

// The pages in the pipe are the ones that held the text: once let go of, the room is new pages,
// and what is written there next never shows in the pipe. A room of huge pages is whole ones,
// aligned, let go of whole.
class PipePagesOfEachSize : public ::testing::TestWithParam<PipePages::Size> {};
INSTANTIATE_TEST_SUITE_P(Sizes, PipePagesOfEachSize,
                         ::testing::Values(PipePages::Size::kSmall, PipePages::Size::kHuge));

TEST_P(PipePagesOfEachSize, TheTextInThePipeOutlivesTheRoomWrittenAgain) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const PipePages pages(kTextBytes, GetParam());
  const std::span<char> room = pages.room();
  ASSERT_GE(room.size(), kTextBytes);
  if (GetParam() == PipePages::Size::kHuge) {
    EXPECT_EQ(room.size(), PipePages::kHugePageBytes);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room.data()) % PipePages::kHugePageBytes, 0U);
    // Past the text too, which letting go of the text's pages drops with them.
    std::fill(room.begin(), room.end(), 'z');
  }
  std::fill_n(room.data(), kTextBytes, 'a');
  pages.hand(fds[1], std::string_view(room.data(), kTextBytes));
  pages.letGo(kTextBytes);
  EXPECT_TRUE(std::all_of(room.begin(), room.end(), [](char c) { return c == '\0'; }));
  std::fill_n(room.data(), kTextBytes, 'b');
  EXPECT_EQ(readUpTo(fds[0], kTextBytes), std::string(kTextBytes, 'a'));
  close(fds[0]);
  close(fds[1]);
}

// What will not take pages is written, with write's own verdict.
TEST(PipePages, WritesWhatIsNotAPipe) {
  std::FILE* const file = std::tmpfile();
  const PipePages pages(kTextBytes);
  std::fill_n(pages.room().data(), kTextBytes, 'c');
  pages.hand(fileno(file), std::string_view(pages.room().data(), kTextBytes));
  std::string written(kTextBytes + 1, '\0');
  written.resize(static_cast<std::size_t>(pread(fileno(file), written.data(), written.size(), 0)));
  std::fclose(file);
  EXPECT_EQ(written, std::string(kTextBytes, 'c'));
}

TEST(PipePages, ReaderGoneIsAWriteError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
  const PipePages pages(10);
  std::string message;
  try {
    pages.hand(fds[1], std::string_view(pages.room().data(), 10));
  } catch (const Failure& failure) {
    message = failure.what();
  }
  signal(SIGPIPE, previous);
  close(fds[1]);
  EXPECT_EQ(message, "write error: Broken pipe");
}

}  // namespace
}  // namespace catorder
