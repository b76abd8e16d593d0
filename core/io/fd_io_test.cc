// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "core/base/failure.h"

namespace catorder {
namespace {

TEST(ReadSome, RetriesAReadInterruptedByASignal) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // A handler installed without SA_RESTART makes a blocked read return EINTR.
  struct sigaction action = {};
  action.sa_handler = [](int) {};
  struct sigaction previous = {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
  itimerval timer = {};
  timer.it_value.tv_usec = 10000;
  timer.it_interval.tv_usec = 10000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(write(pipeFds[1], "42", 2), 2);
  });
  char buf[8];
  const std::size_t got = readSome(pipeFds[0], buf, sizeof buf);
  writer.join();
  timer = {};
  setitimer(ITIMER_REAL, &timer, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(std::string(buf, got), "42");
  close(pipeFds[0]);
  close(pipeFds[1]);
}

void setNonBlocking(int fd) { ASSERT_EQ(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0); }

TEST(ReadSome, WaitsOnANonBlockingDescriptorThatHasNothingYet) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  setNonBlocking(pipeFds[0]);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(pipeFds[1], "42", 2), 2);
    close(pipeFds[1]);
  });
  char buf[8];
  std::string got;
  EXPECT_NO_THROW({
    for (std::size_t size; (size = readSome(pipeFds[0], buf, sizeof buf)) > 0;) {
      got.append(buf, size);
    }
  });
  writer.join();
  EXPECT_EQ(got, "42");
  close(pipeFds[0]);
}

TEST(WriteAll, WaitsOnANonBlockingDescriptorThatIsFull) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  setNonBlocking(pipeFds[1]);
  // Several times what a pipe holds, read slowly, so that the writer finds it full again and
  // again.
  std::string data(std::size_t{1} << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] {
    char buf[16384];
    for (ssize_t got; (got = read(pipeFds[0], buf, sizeof buf)) > 0;) {
      received.append(buf, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_NO_THROW(writeAll(pipeFds[1], data));
  close(pipeFds[1]);
  reader.join();
  close(pipeFds[0]);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
}

struct EnlargeCase {
  const char* name;
  const char* maxSize;  // what pipe-max-size says; null when it cannot be read
  std::size_t size;     // what the pipe then holds
};

void PrintTo(const EnlargeCase& c, std::ostream* os) { *os << c.name; }

// A limit below kPipeBytes is kept to, one below the pipe's own size leaves the pipe as it is,
// and one that cannot be read or makes no sense gives way to kPipeBytes.
const EnlargeCase kEnlargeCases[] = {
    {"UpToTheDefaultLimit", "1048576\n", kPipeBytes},
    {"UpToALowerLimit", "262144\n", 262144},
    {"LimitBetweenTwoPowersOfTwo", "300000", 262144},
    {"LimitBelowThePipesSize", "4096\n", 65536},
    {"LimitAboveKPipeBytes", "1073741824\n", kPipeBytes},
    {"LimitNotANumber", "many", kPipeBytes},
    {"LimitEmpty", "", kPipeBytes},
    {"LimitUnreadable", nullptr, kPipeBytes},
};

class EnlargePipe : public ::testing::TestWithParam<EnlargeCase> {};

TEST_P(EnlargePipe, AsFarAsTheLimitAllows) {
  const EnlargeCase& c = GetParam();
  std::string path = ::testing::TempDir() + "pipe_max_size_XXXXXX";
  const int limit = mkstemp(path.data());
  ASSERT_GE(limit, 0);
  if (c.maxSize != nullptr) {
    const std::string text = c.maxSize;
    ASSERT_EQ(write(limit, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  close(limit);
  if (c.maxSize == nullptr) unlink(path.c_str());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(pipeSize(pipeFds[1]), 65536u);  // Linux's default
  EXPECT_EQ(enlargePipe(pipeFds[1], path.c_str()), c.size);
  // One pipe, whichever end is asked.
  EXPECT_EQ(pipeSize(pipeFds[0]), c.size);
  EXPECT_EQ(enlargePipe(pipeFds[0], path.c_str()), c.size);
  close(pipeFds[0]);
  close(pipeFds[1]);
  unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Table, EnlargePipe, ::testing::ValuesIn(kEnlargeCases),
                         [](const ::testing::TestParamInfo<EnlargeCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(EnlargePipe, LeavesOtherDescriptorsAlone) {
  const int devNull = open("/dev/null", O_WRONLY);
  ASSERT_GE(devNull, 0);
  EXPECT_EQ(enlargePipe(devNull), 0u);
  EXPECT_EQ(pipeSize(devNull), 0u);
  close(devNull);
  EXPECT_EQ(enlargePipe(-1), 0u);
}

// From the offset on, whatever has been read; nothing past the end; none for a pipe.
TEST(RegularFileBytesLeft, CountsFromTheOffsetOfARegularFileOnly) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const int fd = fileno(file);
  ASSERT_EQ(write(fd, "12 34 56", 8), 8);
  for (const off_t offset : {off_t{0}, off_t{3}, off_t{8}, off_t{20}}) {
    ASSERT_EQ(lseek(fd, offset, SEEK_SET), offset);
    EXPECT_EQ(regularFileBytesLeft(fd), offset < 8 ? 8 - offset : 0) << offset;
  }
  std::fclose(file);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(regularFileBytesLeft(pipeFds[0]), std::nullopt);
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(regularFileBytesLeft(-1), std::nullopt);
}

TEST(FdIo, ReportsTheSystemsReason) {
  const int directory = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  char buf[8];
  try {
    (void)readSome(directory, buf, sizeof buf);
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "read error: Is a directory");
  }
  try {
    (void)readSome(directory, buf, sizeof buf, "somedir");
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "somedir: Is a directory");
  }
  close(directory);
  try {
    writeAll(-1, "x");
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "write error: Bad file descriptor");
  }
}

}  // namespace
}  // namespace catorder
