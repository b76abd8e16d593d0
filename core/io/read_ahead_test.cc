// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "core/io/fd_io.h"
#include "tests/support/text_source.h"

namespace catorder {
namespace {

// A pipe whose writer is gone: poll finds it ready at once, so the sources below decide alone
// what each read gives.
class HungUpPipe {
 public:
  HungUpPipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    close(fds[1]);
    fd_ = fds[0];
  }
  HungUpPipe(const HungUpPipe&) = delete;
  HungUpPipe& operator=(const HungUpPipe&) = delete;
  ~HungUpPipe() { close(fd_); }
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Counts the calls of a source, so that a test can tell that none follows its end or failure.
ReadAhead::Source counted(ReadAhead::Source source, int& calls) {
  return [source = std::move(source), &calls](char* buf, std::size_t size) {
    ++calls;
    return source(buf, size);
  };
}

std::string digitsAndSpaces(std::size_t size) {
  std::mt19937 random(3);
  std::string text(size, ' ');
  for (char& c : text) c = "0123456789 \n"[random() % 12];
  return text;
}

// What reads of at most size bytes give, up to the end; the message of the Failure that ends
// them instead, if one does.
struct Taken {
  std::string text;
  std::string error;
};

template <class Read>
Taken takeAll(Read read, std::size_t size) {
  Taken taken;
  std::vector<char> buf(size);
  try {
    for (std::size_t got; (got = read(buf.data(), size)) > 0;) taken.text.append(buf.data(), got);
  } catch (const Failure& failure) {
    taken.error = failure.what();
  }
  return taken;
}

struct OrderCase {
  std::size_t textBytes;
  std::size_t piece;     // the most that one call of the source gives
  std::size_t readSize;  // what each read asks for
};

TEST(ReadAhead, GivesTheSourcesBytesInOrderAndNothingAfterTheEnd) {
  // Short and long texts, pieces and reads on either side of the ring's size (4 MiB), so that
  // reads cross the ring's end in every way.
  const OrderCase cases[] = {
      {0, 1, 1},
      {13, 1, 1},
      {13, 5, 64},
      {std::size_t{10} << 20, 4093, 7},
      {std::size_t{10} << 20, 65536, std::size_t{5} << 20},
      {std::size_t{10} << 20, (std::size_t{4} << 20) + 1, 131072},
  };
  const std::string longText = digitsAndSpaces(std::size_t{10} << 20);
  for (const OrderCase& c : cases) {
    const std::string_view text = std::string_view(longText).substr(0, c.textBytes);
    const HungUpPipe pipe;
    int calls = 0;
    const std::unique_ptr<ReadAhead> ahead =
        ReadAhead::start(pipe.fd(), counted(testing::textInPieces(text, c.piece), calls));
    ASSERT_NE(ahead, nullptr);
    const Taken taken =
        takeAll([&](char* buf, std::size_t size) { return ahead->read(buf, size); }, c.readSize);
    EXPECT_EQ(taken.error, "");
    EXPECT_TRUE(taken.text == text)
        << c.textBytes << " bytes in pieces of " << c.piece << ", reads of " << c.readSize;
    const int callsAtTheEnd = calls;
    char buf[8];
    EXPECT_EQ(ahead->read(buf, sizeof buf), 0u);
    EXPECT_EQ(calls, callsAtTheEnd);
  }
}

// The failure of the k-th call comes after the bytes of the calls before it, as it does when
// the source is read directly, and again at each read after it.
TEST(ReadAhead, ThrowsTheSourcesFailureAfterTheBytesBeforeIt) {
  const std::string text = digitsAndSpaces(std::size_t{9} << 20);
  for (const std::size_t piece : {std::size_t{1} << 10, std::size_t{3} << 20}) {
    const Taken direct = takeAll(testing::textInPieces(text, piece, true), 65536);
    ASSERT_EQ(direct.error, "read error: Input/output error");
    const HungUpPipe pipe;
    int calls = 0;
    const std::unique_ptr<ReadAhead> ahead =
        ReadAhead::start(pipe.fd(), counted(testing::textInPieces(text, piece, true), calls));
    ASSERT_NE(ahead, nullptr);
    const Taken taken =
        takeAll([&](char* buf, std::size_t size) { return ahead->read(buf, size); }, 65536);
    EXPECT_EQ(taken.error, direct.error) << piece;
    EXPECT_TRUE(taken.text == direct.text) << piece;
    const int callsAtTheFailure = calls;
    char buf[8];
    EXPECT_THROW((void)ahead->read(buf, sizeof buf), Failure);
    EXPECT_EQ(calls, callsAtTheFailure);
  }
}

// A socket whose other end went away with bytes unread fails the read after its input: a real
// read error, reported alike whether the socket is read ahead or read directly.
TEST(ReadAhead, ReportsASocketsReadErrorAsAReadOfItDoes) {
  const std::string text = digitsAndSpaces(100000);
  Taken outcomes[2];
  for (const bool ahead : {false, true}) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    ASSERT_EQ(write(fds[0], "x", 1), 1);  // for fds[1], which never reads it
    std::thread writer([&] {
      EXPECT_NO_THROW(writeAll(fds[1], text));
      close(fds[1]);
    });
    const auto direct = [fd = fds[0]](char* buf, std::size_t size) {
      return readSome(fd, buf, size);
    };
    std::unique_ptr<ReadAhead> reading;
    if (ahead) {
      reading = ReadAhead::start(fds[0], direct);
      ASSERT_NE(reading, nullptr);
    }
    outcomes[ahead ? 1 : 0] = takeAll(
        [&](char* buf, std::size_t size) {
          return ahead ? reading->read(buf, size) : direct(buf, size);
        },
        4096);
    writer.join();
    reading.reset();
    close(fds[0]);
  }
  EXPECT_EQ(outcomes[0].error, "read error: Connection reset by peer");
  EXPECT_TRUE(outcomes[0].text == text);
  EXPECT_EQ(outcomes[1].error, outcomes[0].error);
  EXPECT_TRUE(outcomes[1].text == outcomes[0].text);
}

// A reader that stops early ends the reading, also while it waits for input that the writer does
// not send, and while the ring is full.
TEST(ReadAhead, StopsWhenTheReaderDoes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    const std::unique_ptr<ReadAhead> ahead = ReadAhead::start(
        fds[0], [fd = fds[0]](char* buf, std::size_t size) { return readSome(fd, buf, size); });
    ASSERT_NE(ahead, nullptr);
    ASSERT_EQ(write(fds[1], "12 ", 3), 3);
    char buf[8];
    ASSERT_EQ(ahead->read(buf, sizeof buf), 3u);
    // The writer keeps the pipe open: the reading waits for input until it is stopped here.
  }
  close(fds[0]);
  close(fds[1]);

  const HungUpPipe pipe;
  const std::unique_ptr<ReadAhead> endless =
      ReadAhead::start(pipe.fd(), [](char* buf, std::size_t size) {
        std::fill_n(buf, size, '7');
        return size;
      });
  ASSERT_NE(endless, nullptr);
  char buf[8];
  EXPECT_EQ(endless->read(buf, sizeof buf), sizeof buf);
}

TEST(ReadAhead, OnlyForPipesAndSockets) {
  const auto none = [](char*, std::size_t) { return std::size_t{0}; };
  std::FILE* const file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAhead::start(fileno(file), none), nullptr);
  std::fclose(file);
  const int devNull = open("/dev/null", O_RDONLY);
  ASSERT_GE(devNull, 0);
  EXPECT_EQ(ReadAhead::start(devNull, none), nullptr);
  close(devNull);

  const HungUpPipe pipe;
  EXPECT_NE(ReadAhead::start(pipe.fd(), none), nullptr);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  close(fds[1]);
  EXPECT_NE(ReadAhead::start(fds[0], none), nullptr);
  close(fds[0]);
}

}  // namespace
}  // namespace catorder
