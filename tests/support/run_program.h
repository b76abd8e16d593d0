#ifndef CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_
#define CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_

#include <optional>
#include <string>
#include <vector>

namespace catorder::testing {

// How a program under test is started.
struct Launch {
  enum class Stdin { kText, kTrickle, kDirectory, kClosed };
  enum class Stdout { kCapture, kDevFull, kClosed, kPipeWithoutReader };

  std::vector<std::string> args;
  std::string input;               // the standard input for kText and kTrickle
  Stdin stdinMode = Stdin::kText;  // kTrickle: a pipe fed one byte at a time
  Stdout stdoutMode = Stdout::kCapture;
  bool ignoreSigpipe = false;
  std::optional<long> stackLimitKiB;         // ulimit -s
  std::optional<long> addressSpaceLimitMiB;  // ulimit -v
};

struct Outcome {
  int exitStatus = -1;  // -1 when a signal ended the program
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs the executable at path and waits for it.
Outcome runProgram(const std::string& path, const Launch& launch);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_RUN_PROGRAM_H_
