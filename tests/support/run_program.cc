/*
 * Starts a program in a child process with chosen standard streams, limits and files, and collects
 * its output, exit state and memory use. runProgram prepares the files and pipes before the fork,
 * and the child attaches them to its descriptors and calls execv. The parent then closes its
 * copies of the child's pipe ends, feeds input from a thread, reads piped output to its end, and
 * only then waits for the child. TempFile and WorkingDirectory release their files when runProgram
 * returns or throws.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace catorder::testing {
namespace {

// An unlinked temporary file, read back from the start.
class TempFile {
 public:
  TempFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::fclose(file_); }

  int fd() const { return fileno(file_); }
  std::string contents() const {
    // Seeking to the end gives the size but also moves the offset, which a child given this
    // descriptor shares. pread takes its own position and ignores that offset.
    std::string text(static_cast<std::size_t>(lseek(fd(), 0, SEEK_END)), '\0');
    if (pread(fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("pread failed");
    }
    return text;
  }
  void write(const std::string& text) const {
    // pwrite leaves the offset at 0, so a program given this file as its input reads from the
    // start.
    if (pwrite(fd(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("pwrite failed");
    }
  }

 private:
  std::FILE* file_;
};

// A new directory holding the given files, removed with them at the end of its scope.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::vector<std::pair<std::string, std::string>>& files) {
    const char* const tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/catorder-run-XXXXXX";
    // mkdtemp replaces the X's inside path_ itself, so path_ holds the real name from here on.
    if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    for (const auto& [name, text] : files) {
      const std::string file = path_ + "/" + name;
      const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) throw std::runtime_error("cannot create " + file);
      names_.push_back(file);
      const bool written =
          ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      close(fd);
      if (!written) throw std::runtime_error("cannot write " + file);
    }
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() {
    // The files go first, because rmdir removes only an empty directory.
    for (const std::string& file : names_) unlink(file.c_str());
    rmdir(path_.c_str());
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> names_;
};

void setNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // This runs in the forked child, where _exit ends the process without flushing stdio buffers
  // copied from the test. Status 126 marks a failed setup step.
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) _exit(126);
}

void setLimit(int resource, rlim_t value) {
  // Sets the soft and the hard limit together, so an ordinary program cannot raise it again.
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

bool fedByTheTest(Launch::Stdin mode) {
  return mode == Launch::Stdin::kTrickle || mode == Launch::Stdin::kPieces ||
         mode == Launch::Stdin::kPipe || mode == Launch::Stdin::kResetSocket;
}

// Writes text to fd as mode asks, and closes fd.
void feed(int fd, const std::string& text, Launch::Stdin mode) {
  // Sizes that cut items at varying places, and pieces both below and above a pipe's size.
  constexpr std::size_t kPieceSizes[] = {1, 4093, 65536, 7, 300000};
  std::size_t piece = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t size = text.size() - at;
    if (mode == Launch::Stdin::kTrickle) size = 1;
    // The sizes are used in turn, starting over after the fifth: 10000 bytes go out as 1, 4093 and
    // the remaining 5906.
    if (mode == Launch::Stdin::kPieces) size = std::min(size, kPieceSizes[piece++ % 5]);
    const ssize_t put = write(fd, text.data() + at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // The program stopped reading.
    // write may take less than asked, so the position moves by what was really taken.
    at += static_cast<std::size_t>(put);
    if (mode == Launch::Stdin::kTrickle) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (mode == Launch::Stdin::kPieces) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Closing the test's end is what lets the program see the end of a piped input.
  close(fd);
}

}  // namespace

Outcome runProgram(const std::string& path, const Launch& launch) {
  // A program that exits early must not take the test down with it while being fed.
  signal(SIGPIPE, SIG_IGN);
  const WorkingDirectory directory(launch.files);
  TempFile input;
  TempFile out;
  TempFile err;
  input.write(launch.input);
  // -1 marks an end that is not open; the later checks for >= 0 rely on it.
  int stdinPipe[2] = {-1, -1};
  int stdoutPipe[2] = {-1, -1};
  if (launch.stdinMode == Launch::Stdin::kResetSocket) {
    // A byte for the test's end, which it never reads.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stdinPipe) != 0 ||
        write(stdinPipe[0], "x", 1) != 1) {
      throw std::runtime_error("socketpair failed");
    }
  } else if (fedByTheTest(launch.stdinMode) && pipe(stdinPipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const bool piped = launch.stdoutMode == Launch::Stdout::kPipeWithoutReader ||
                     launch.stdoutMode == Launch::Stdout::kSlowPipe ||
                     launch.stdoutMode == Launch::Stdout::kPipe;
  if (piped) {
    if (pipe(stdoutPipe) != 0) throw std::runtime_error("pipe failed");
  }
  if (launch.stdoutMode == Launch::Stdout::kPipeWithoutReader) {
    // Closed before the fork, so no process holds a read end and the program's first write to the
    // pipe fails.
    close(stdoutPipe[0]);
    stdoutPipe[0] = -1;
  }

  // Holds pointers into path and launch.args, which stay alive through the call. execv needs the
  // closing null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    switch (launch.stdinMode) {
      case Launch::Stdin::kText:
        // The duplicate shares its offset with input, which lets the parent find out afterwards
        // how far the program read.
        dup2(input.fd(), STDIN_FILENO);
        break;
      case Launch::Stdin::kTrickle:
      case Launch::Stdin::kPieces:
      case Launch::Stdin::kPipe:
      case Launch::Stdin::kResetSocket:
        dup2(stdinPipe[0], STDIN_FILENO);
        close(stdinPipe[0]);
        // If the child kept this write end, the program would itself hold its input pipe open and
        // never see its end.
        close(stdinPipe[1]);
        break;
      case Launch::Stdin::kDirectory:
        // A directory opens without trouble, but reading from it fails.
        dup2(open("/", O_RDONLY | O_DIRECTORY), STDIN_FILENO);
        break;
      case Launch::Stdin::kClosed:
        close(STDIN_FILENO);
        break;
    }
    switch (launch.stdoutMode) {
      case Launch::Stdout::kCapture:
        dup2(out.fd(), STDOUT_FILENO);
        break;
      case Launch::Stdout::kDevFull:
        // Writes to /dev/full fail as if the disk had no space left.
        dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
        break;
      case Launch::Stdout::kClosed:
        close(STDOUT_FILENO);
        break;
      case Launch::Stdout::kPipeWithoutReader:
      case Launch::Stdout::kSlowPipe:
      case Launch::Stdout::kPipe:
        dup2(stdoutPipe[1], STDOUT_FILENO);
        if (stdoutPipe[0] >= 0) close(stdoutPipe[0]);
        close(stdoutPipe[1]);
        break;
    }
    dup2(err.fd(), STDERR_FILENO);
    // Comes after the redirections, so that the flag lands on the new descriptors. With a closed
    // stream fcntl fails and the child exits with 126.
    if (launch.nonBlocking) {
      setNonBlocking(STDIN_FILENO);
      setNonBlocking(STDOUT_FILENO);
    }
    // execv comes after this, so a relative program path is looked up from the new directory.
    if (chdir(directory.path().c_str()) != 0) _exit(126);
    // An ignored signal stays ignored across exec, and the test ignores SIGPIPE, so the default
    // has to be put back explicitly.
    signal(SIGPIPE, launch.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    if (launch.stackLimitKiB)
      setLimit(RLIMIT_STACK, static_cast<rlim_t>(*launch.stackLimitKiB) * 1024);
    if (launch.addressSpaceLimitMiB) {
      setLimit(RLIMIT_AS, static_cast<rlim_t>(*launch.addressSpaceLimitMiB) * 1024 * 1024);
    }
    for (const auto& [name, value] : launch.environment) {
      if (setenv(name.c_str(), value.c_str(), 1) != 0) _exit(126);
    }
    if (launch.timeLimitSeconds) {
      // Were SIGALRM ignored in the test, the program would inherit that and the alarm would not
      // end it.
      signal(SIGALRM, SIG_DFL);
      // A pending alarm survives exec.
      alarm(*launch.timeLimitSeconds);
    }
    execv(path.c_str(), argv.data());
    // Reached only when execv fails; status 127 then tells this apart from a failed setup step.
    _exit(127);
  }

  // Fed from a thread of its own, so that a program that writes before it has read everything
  // cannot leave the two waiting for each other.
  std::thread feeder;
  if (fedByTheTest(launch.stdinMode)) {
    // With the test's copy closed, a program that exits early leaves no reader, so the feeder's
    // write fails instead of blocking.
    close(stdinPipe[0]);
    // The thread gets launch.input by reference, so it has to be joined before this function
    // returns.
    feeder = std::thread(feed, stdinPipe[1], std::cref(launch.input), launch.stdinMode);
  }
  // While the test held this write end, the read loop below would never see the end of the output.
  if (stdoutPipe[1] >= 0) close(stdoutPipe[1]);
  std::string read;
  if (stdoutPipe[0] >= 0) {
    const bool slow = launch.stdoutMode == Launch::Stdout::kSlowPipe;
    std::vector<char> buf(slow ? 4096 : 128 * 1024);
    for (ssize_t got; (got = ::read(stdoutPipe[0], buf.data(), buf.size())) != 0;) {
      if (got < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error("read failed");
      }
      read.append(buf.data(), static_cast<std::size_t>(got));
      if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(stdoutPipe[0]);
  }
  if (feeder.joinable()) feeder.join();

  int status = 0;
  rusage usage{};
  // Waits only after the output is drained, since a program blocked on a full pipe would never
  // exit. wait4 also reports this one child's resource usage.
  if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait4 failed");
  Outcome outcome;
  outcome.maxResidentKiB = usage.ru_maxrss;
  if (launch.stdinMode == Launch::Stdin::kText)
    outcome.stdinOffset = lseek(input.fd(), 0, SEEK_CUR);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  // Without a pipe that the test reads, the text comes from the temporary file, which stays empty
  // unless the mode is kCapture.
  outcome.out =
      piped && launch.stdoutMode != Launch::Stdout::kPipeWithoutReader ? read : out.contents();
  outcome.err = err.contents();
  return outcome;
}

}  // namespace catorder::testing
