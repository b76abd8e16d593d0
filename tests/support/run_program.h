#ifndef CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_
#define CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace catorder::testing {

// How a program under test is started.
struct Launch {
  // kPieces: a pipe fed in pieces of 1 byte to 300 KB, with a pause after each. kPipe: a pipe
  // fed as fast as the program reads it. kResetSocket:
  // a socket fed the input, whose other end then goes away with bytes unread, so that a read
  // after the input fails with "Connection reset by peer".
  enum class Stdin { kText, kTrickle, kPieces, kPipe, kResetSocket, kDirectory, kClosed };
  // kSlowPipe: a pipe that the test reads a little at a time, with pauses; kPipe: one that it
  // reads as fast as it can.
  enum class Stdout { kCapture, kDevFull, kClosed, kPipeWithoutReader, kSlowPipe, kPipe };

  std::vector<std::string> args;
  std::string input;  // the standard input for kText, kTrickle, kPieces, kPipe, kResetSocket
  Stdin stdinMode = Stdin::kText;  // kTrickle: a pipe fed one byte at a time
  Stdout stdoutMode = Stdout::kCapture;
  // O_NONBLOCK on the program's standard input and output (it shows on pipes only).
  bool nonBlocking = false;
  // Files to create, name and contents, in the program's working directory: a new, otherwise
  // empty directory that is removed after the run.
  std::vector<std::pair<std::string, std::string>> files;
  bool ignoreSigpipe = false;
  std::optional<long> stackLimitKiB;         // ulimit -s
  std::optional<long> addressSpaceLimitMiB;  // ulimit -v
  // Variables added to the program's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // A program still running after this long is ended by SIGALRM, which then shows as its signal.
  std::optional<unsigned> timeLimitSeconds;
};

struct Outcome {
  int exitStatus = -1;  // -1 when a signal ended the program
  int signal = 0;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;  // the program's peak memory
  // Where the program left its standard input's offset, for kText (a file shared with it).
  long long stdinOffset = -1;
};

// Runs the executable at path and waits for it.
Outcome runProgram(const std::string& path, const Launch& launch);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_
