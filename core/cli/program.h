// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#ifndef CATORDER_CORE_CLI_PROGRAM_H_
#define CATORDER_CORE_CLI_PROGRAM_H_

#include <string_view>

#include "core/options.h"
#include "core/order/long_list.h"

namespace catorder {

// What sets one arranger program apart from the other.
struct Arranger {
  std::string_view name;
  // A paragraph for --help: how the program sorts and which values it accepts.
  std::string_view method;
  // Sorts d[0] to d[n - 1] in place as the options ask; may throw Failure (KeyOutOfRange).
  void (*sort)(const Options& options);
  // Sorts the list of values read with --any-length in place as the options ask; never fails.
  // Programs that leave it empty take longKeySort on the run's threads.
  void (*sortAnyLength)(LongList& list, const Options& options) = nullptr;
  // Reads, sorts and writes the list at once where it can, returning false (having written
  // nothing) where it cannot; programs that leave it empty always read, sort and write in turn.
  bool (*arrangeAtOnce)(const Options& options) = nullptr;
};

// The whole program: handles the command line, then reads the list, sorts it and writes it.
// Reports any failure as one line "<name>: <message>" on standard error. Returns the exit
// status: 0 on success, 1 on a failure, 2 on a bad command line. Throws nothing.
[[nodiscard]] int runArranger(const Arranger& arranger, int argc, char** argv) noexcept;

}  // namespace catorder

#endif  // CATORDER_CORE_CLI_PROGRAM_H_
