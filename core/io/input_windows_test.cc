// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/input_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/base/failure.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

// All that a replay gives, or the text so far and the message of what it threw.
std::string drained(Replay replay) {
  std::string text;
  char buf[5];
  try {
    while (const std::size_t got = replay(buf, sizeof buf)) text.append(buf, got);
  } catch (const Failure& failure) {
    text += std::string("<") + failure.what() + ">";
  }
  return text;
}

TEST(InputWindows, ReadsTheCountFromPiecesAndStopsWhereItCannotBeOne) {
  const struct {
    const char* text;
    std::size_t capacity;
    PlainCount read;
    std::uint64_t count;
    std::size_t at;
  } kCases[] = {
      {"  123 4 5", 64, PlainCount::kTaken, 123, 5},
      {"1234567", 64, PlainCount::kUnfinished, 0, 0},  // the input ends within the count
      {"123456 1", 4, PlainCount::kUnfinished, 0, 0},  // so does the window
      {"12x 1", 64, PlainCount::kNotPlain, 0, 0},
      {"-3 1", 64, PlainCount::kNotPlain, 0, 0},
  };
  for (const auto& c : kCases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
      SCOPED_TRACE(std::string(c.text) + " in pieces of " + std::to_string(piece));
      const BlockReader read = testing::textInPieces(c.text, piece);
      InputWindows windows(read, c.capacity);
      std::size_t at = 0;
      std::uint64_t count = 0;
      EXPECT_EQ(windows.readCount(at, count), c.read);
      EXPECT_EQ(count, c.count);
      EXPECT_EQ(at, c.at);
      // What was read is replayed before the rest, as readValues must see the input.
      EXPECT_EQ(drained(windows.replay("", 0, 0, std::string::npos)), c.text);
    }
  }
}

// The windows' parts, each ending just after whitespace or at the end, give back the text, read
// ahead or not, and the replay from within a window read ahead gives the rest of it.
TEST(InputWindows, PartsGiveBackTheTextWithOrWithoutReadingAhead) {
  const std::string text = "10 200 3 4000 55 6 77777 8 9 1000 11 12 13";
  for (const std::size_t capacity : {std::size_t{6}, std::size_t{8}, std::size_t{32}}) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4}, std::size_t{64}}) {
      for (const bool ahead : {false, true}) {
        SCOPED_TRACE(std::to_string(capacity) + " " + std::to_string(piece) + " " +
                     std::to_string(ahead));
        const BlockReader read = testing::textInPieces(text, piece);
        InputWindows windows(read, capacity);
        windows.makeNext();
        windows.readOn(InputWindows::kNoLimit);
        std::string parts;
        for (;;) {
          const std::size_t cut = windows.cut(0);
          ASSERT_NE(cut, InputWindows::kNoCut);
          parts.append(windows.bytes(), cut);
          if (windows.ended()) break;
          const bool last = cut < windows.size() && parts.size() > text.size() / 2;
          windows.carry(cut, ahead);
          if (ahead) windows.readAhead(InputWindows::kNoLimit);
          if (last) {
            // From the middle of this window on: its bytes, then the carried item and the rest.
            const std::size_t at = cut / 2;
            EXPECT_EQ(drained(windows.replay("", 0, at, cut)),
                      text.substr(parts.size() - cut + at));
            break;
          }
          windows.next(cut, InputWindows::kNoLimit);
        }
        EXPECT_EQ(parts, text.substr(0, parts.size()));
      }
    }
  }
}

// A failed read ends the window: what it holds is kept, and a replay meets the failure after it.
TEST(InputWindows, KeepsAFailedReadForTheReplay) {
  for (const bool ahead : {false, true}) {
    const BlockReader read = testing::textInPieces("4 10 20 30 40", 3, true);
    InputWindows windows(read, 8);
    windows.makeNext();
    windows.readOn(InputWindows::kNoLimit);
    const std::size_t cut = windows.cut(0);
    ASSERT_EQ(std::string(windows.bytes(), cut), "4 10 20 ");
    windows.carry(cut, ahead);
    if (ahead) windows.readAhead(InputWindows::kNoLimit);
    windows.next(cut, InputWindows::kNoLimit);
    EXPECT_TRUE(windows.failed());
    EXPECT_TRUE(windows.ended());
    EXPECT_EQ(drained(windows.replay("3 ", 1, 0, InputWindows::kNoCut)),
              "3 0 30 40<read error: Input/output error>");
  }
}

}  // namespace
}  // namespace catorder
