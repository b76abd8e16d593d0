#include "core/io/part_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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

using PipeBuffers = PartWrites::PipeBuffers;

// Parts laid out at their own pace on several threads, each in one of its thread's buffers, then
// handed in: the file holds them in their order. With done, each thread that finds every part
// begun after its own says it is done with its buffers.
void writeAllParts(int fd, Crew& crew, std::string (*textFor)(std::size_t) = textOf,
                   std::size_t bufferBytes = kBufferBytes, bool done = false,
                   PipeBuffers buffers = PipeBuffers::kTwoSmall) {
  PartWrites writes(fd, kParts, static_cast<std::size_t>(crew.threads()), bufferBytes, buffers);
  std::atomic<std::size_t> begun{0};
  crew.forEachPart(kParts, [&](std::size_t part, int worker) {
    ++begun;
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
    if (done && begun == kParts) writes.done(w);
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

// The text that a pipe, whose reader lags, carries of all the parts, and what it should be.
struct PipedText {
  std::string read;
  std::string expected;
};
PipedText writeAllPartsIntoASlowPipe(bool done, PipeBuffers buffers) {
  int fds[2];
  if (pipe(fds) != 0) return {"no pipe", ""};
  PipedText text;
  for (std::size_t part = 0; part < kParts; ++part) text.expected += pagesOf(part);
  std::thread reader([&] {
    char buf[16384];
    for (ssize_t got; (got = ::read(fds[0], buf, sizeof buf)) > 0;) {
      text.read.append(buf, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  Crew crew(4);
  writeAllParts(fds[1], crew, pagesOf, 3 * 4096, done, buffers);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  return text;
}

// A buffer is filled again while the text it held may still be in the pipe, and never shows
// there: two small buffers a thread, or one of a huge page, which its thread fills again only
// once its text is in the pipe.
TEST(PartWrites, WriteThePartsIntoAPipeReadSlowly) {
  for (const PipeBuffers buffers : {PipeBuffers::kTwoSmall, PipeBuffers::kOneHuge}) {
    const PipedText text = writeAllPartsIntoASlowPipe(false, buffers);
    EXPECT_TRUE(text.read == text.expected)
        << text.read.size() << " bytes, not " << text.expected.size();
  }
}

// A thread done with its buffers lets go of their pages only once their texts are in the pipe,
// where the reader still finds them whole.
TEST(PartWrites, ThreadsDoneWithTheirBuffersLeaveTheirTextsWhole) {
  for (const PipeBuffers buffers : {PipeBuffers::kTwoSmall, PipeBuffers::kOneHuge}) {
    const PipedText text = writeAllPartsIntoASlowPipe(true, buffers);
    EXPECT_TRUE(text.read == text.expected)
        << text.read.size() << " bytes, not " << text.expected.size();
  }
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
