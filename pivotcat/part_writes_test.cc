#include "pivotcat/part_writes.h"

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

// Part p's text, of any length; every third comes in two pieces, the first in its turn.
std::string textOf(std::size_t part) { return std::to_string(part) + std::string(part % 7, '.'); }

// Parts laid out at their own pace on several threads, each in one of its thread's two
// buffers, then handed in: the file holds them in their order.
void writeAllParts(int fd, Crew& crew) {
  PartWrites writes(fd, kParts, static_cast<std::size_t>(crew.threads()));
  std::vector<std::string> texts(kParts);
  std::vector<std::size_t> buffers(static_cast<std::size_t>(crew.threads()), 0);
  crew.forEachPart(kParts, [&](std::size_t part, int worker) {
    const auto w = static_cast<std::size_t>(worker);
    const std::size_t buffer = buffers[w];
    if (!writes.take(w, buffer)) return;
    buffers[w] ^= 1;
    std::this_thread::sleep_for(std::chrono::microseconds((part * 37) % 200));
    texts[part] = textOf(part);
    std::string_view text = texts[part];
    if (part % 3 == 0) {
      if (!writes.writeInTurn(part, w, text.substr(0, 1))) return;
      text.remove_prefix(1);
    }
    writes.handIn(part, w, buffer, text);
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

TEST(PartWrites, StopAtAFailedWrite) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Crew crew(6);
  EXPECT_THROW(writeAllParts(full, crew), Failure);
  close(full);
}

}  // namespace
}  // namespace catorder
