#include "core/io/part_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "core/threads/crew.h"

namespace catorder {
namespace {

constexpr std::size_t kParts = 300;
constexpr std::size_t kBufferBytes = 64;

// Part p's text, of any length; every third comes in two pieces, the first in its turn.
std::string textOf(std::size_t part) { return std::to_string(part) + std::string(part % 7, '.'); }
// Texts of some pages, each part's its own, for buffers that a pipe is handed.
std::string pagesOf(std::size_t part) {
  return std::string(2 * 4096 + part * 97 % 4096, static_cast<char>('A' + part % 26));
}

// Parts laid out at their own pace on several threads, each in one of its thread's two
// buffers, then handed in: the file holds them in their order.
void writeAllParts(int fd, Crew& crew, std::string (*textFor)(std::size_t) = textOf,
                   std::size_t bufferBytes = kBufferBytes) {
  PartWrites writes(fd, kParts, static_cast<std::size_t>(crew.threads()), bufferBytes);
  crew.forEachPart(kParts, [&](std::size_t part, int worker) {
    const auto w = static_cast<std::size_t>(worker);
    const std::span<char> buffer = writes.take(w);
    if (buffer.empty()) return;
    std::this_thread::sleep_for(std::chrono::microseconds((part * 37) % 200));
    const std::string text = textFor(part);
    std::size_t at = 0;
    if (part % 3 == 0) {
      buffer[0] = text[0];
      if (!writes.writeInTurn(part, w, std::string_view(buffer.data(), 1))) return;
      at = 1;
    }
    text.copy(buffer.data(), text.size() - at, at);
    writes.handIn(part, w, std::string_view(buffer.data(), text.size() - at));
  });
}

TEST(PartWrites, WriteThePartsInTheirOrderWhateverOrderTheyAreLaidOutIn) {
  std::FILE* const out = std::tmpfile();
  Crew crew(6);
  writeAllParts(fileno(out), crew);
  std::string expected;
  for (std::size_t part = 0; part < kParts; ++part) expected += textOf(part);
  std::string written(expected.size() + 1, '\0');
  written.resize(static_cast<std::size_t>(pread(fileno(out), written.data(), written.size(), 0)));
  std::fclose(out);
  EXPECT_EQ(written, expected);
}

// Into a pipe, whose reader lags: a buffer is filled again while the text it held may still be
// in the pipe, and never shows there.
TEST(PartWrites, WriteThePartsIntoAPipeReadSlowly) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string expected;
  for (std::size_t part = 0; part < kParts; ++part) expected += pagesOf(part);
  std::string read;
  std::thread reader([&] {
    char buf[16384];
    for (ssize_t got; (got = ::read(fds[0], buf, sizeof buf)) > 0;) {
      read.append(buf, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  Crew crew(4);
  writeAllParts(fds[1], crew, pagesOf, 3 * 4096);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_TRUE(read == expected) << read.size() << " bytes, not " << expected.size();
}

TEST(PartWrites, StopAtAFailedWrite) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Crew crew(6);
  EXPECT_THROW(writeAllParts(full, crew), Failure);
  close(full);
}

}  // namespace
}  // namespace catorder
