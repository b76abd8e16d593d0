// core: the programs' frame: the number list and the list of any length, read and written.
#ifndef CATORDER_CORE_OPTIONS_H_
#define CATORDER_CORE_OPTIONS_H_

#include <string>
#include <vector>

#include "core/io/rules.h"

namespace catorder {

// What the command line asks of one run. Every option is off by default, and the defaults are
// the programs' plain behaviour.
struct Options {
  // --narrow: each method's own comparisons at the program's key width, a key out of range
  // ending the run; otherwise such a pair is decided by the wide comparison.
  bool narrow = false;
  // -r, --reverse: the values written in the reverse order (the smallest number).
  bool reverse = false;
  // --no-count: the input is the values alone, read to its end.
  bool noCount = false;
  // --strict: with a count, the input must hold exactly that many values and nothing after them.
  bool strict = false;
  // --newline: the output ends with one line break.
  bool newline = false;
  // --separator=TEXT: written between each two values, its escapes already resolved.
  std::string separator;
  // --any-length: values of any number of digits, not only 32-bit ones; no comparison fails.
  bool anyLength = false;
  // --threads=N: how many threads may work on the run; 0 when not given (threadCount in
  // core/threads/thread_count.h then gives the default).
  int threads = 0;
  // The FILE operands in order, read as one input; empty means standard input, as does "-".
  std::vector<std::string> files;
};

// The rules that the options set for reading the input and for writing the output.
struct ListRules {
  ReadRules read;
  WriteRules write;
};

// The one place where options become rules, for every list and every way of reading or writing
// it.
[[nodiscard]] ListRules listRules(const Options& options);

}  // namespace catorder

#endif  // CATORDER_CORE_OPTIONS_H_
