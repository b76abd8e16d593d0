/*
 * Checks readSome and writeAll on real descriptors: a pipe whose reader gets timer signals before
 * any data, and descriptors on which the calls must fail with the system's reason in the message.
 */
#include "core/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/failure.h"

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
  // Signals come every 10 ms while the writer waits 100 ms, so several can interrupt the read
  // before "42" arrives.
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
  // A zeroed timer stops the signals. This comes before the old action is restored, since
  // SIGALRM's default action ends the process.
  timer = {};
  setitimer(ITIMER_REAL, &timer, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(std::string(buf, got), "42");
  close(pipeFds[0]);
  close(pipeFds[1]);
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
