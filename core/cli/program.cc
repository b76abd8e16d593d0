// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#include "core/cli/program.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/any_length_list.h"
#include "core/base/failure.h"
#include "core/cli/command_line.h"
#include "core/io/fd_io.h"
#include "core/number_list.h"
#include "core/order/written_order.h"
#include "core/sort/long_key_sort.h"
#include "core/threads/thread_count.h"

#ifndef CATORDER_VERSION
#error "CATORDER_VERSION must be defined by the build"
#endif

namespace catorder {
namespace {

// helpText spells out these statuses in its text, so a change here needs one there too.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Name and method come from the arranger and the option lines from kProgramOptions, so a new
// option shows up here by itself. One line break follows the method, so the paragraph must end in
// its own for a blank line to stand before "Options:".
std::string helpText(const Arranger& arranger) {
  const std::string name(arranger.name);
  return "Usage: " + name + " [OPTION]... [FILE]...\n" +
         "Arrange integers so that their decimal texts, written side by side, form the largest\n"
         "number.\n"
         "\n"
         "Reads a count n and then n integers: signed 32-bit decimal integers, each with an\n"
         "optional sign, separated by whitespace. Values missing at the end of the input are 0;\n"
         "text after the n-th value is ignored. Writes the values to standard output back to\n"
         "back, with no separator and no line break: the non-negative values first, in the\n"
         "order that forms the largest number, then the negative values, the one nearest zero\n"
         "first. With --reverse the order is turned round: the negative values first, the one\n"
         "farthest from zero first, then the order that forms the smallest number.\n"
         "\n"
         "The FILEs are read in order as one input; with no FILE, or where a FILE is -, the\n"
         "input is standard input. The end of a file ends an integer, as whitespace does.\n"
         "Without --strict, a file after the n-th value is not opened.\n"
         "\n"
         "With --any-length a value may have any number of digits, up to 1000000 after its\n"
         "leading zeros, which are dropped (007 is written 7, -0 is written 0). The order is\n"
         "the same taken to any length: a value goes first when its text repeated forever is\n"
         "larger, and the negative values follow, the one nearest zero first. No comparison\n"
         "fails.\n"
         "\n" +
         std::string(arranger.method) +
         "\n"
         "Options:\n" +
         describeOptions() +
         "\n"
         "Examples:\n"
         "  seq 10 | " +
         name +
         " --no-count   the numbers 1 to 10, with no count first\n"
         "  " +
         name +
         " --strict list.txt     fail unless list.txt holds just its count's values\n"
         "  " +
         name +
         " -r a.txt - b.txt      a.txt, standard input, b.txt; the smallest number\n"
         "  " +
         name +
         " --newline < list.txt  the answer and a line break, for a terminal\n"
         "  " +
         name +
         " --any-length ids.txt  identifiers of 20 digits or more\n"
         "\n"
         "Exit status:\n"
         " 0  the list was arranged and written\n"
         " 1  malformed input, a comparison whose key is out of range, too little memory,\n"
         "    a file that cannot be opened, or a read or write error\n"
         " 2  a bad command line\n";
}

// Both building the text and writing it can throw. The handlers of runArranger call this, and an
// exception leaving it would end the process before the exit status is returned, so a failed
// report is dropped.
void reportError(std::string_view name, const std::string& message) noexcept {
  try {
    writeAll(STDERR_FILENO, std::string(name) + ": " + message + "\n");
  } catch (...) {
    // Nowhere left to report to.
  }
}

// The message goes in without a final line break, because reportError adds one after the "Try"
// line.
int usageError(std::string_view name, const std::string& message) {
  reportError(name, message + "\nTry '" + std::string(name) + " --help' for more information.");
  return kExitUsage;
}

// Runs the command line's request; returns the exit status.
int run(const Arranger& arranger, int argc, char** argv) {
  // A negative argc would turn into a huge size in the cast, so it counts as 0.
  const std::span<char*> given(argv, static_cast<std::size_t>(std::max(argc, 0)));
  // Skips the program's name, but only if there is one: with an argc of 0, begin() + 1 would lie
  // past the end. The views point into argv's strings, which are not copied.
  const std::vector<std::string_view> args(given.begin() + (given.empty() ? 0 : 1), given.end());
  // The names bind by position, so they must follow the order of CommandLine's members; swapping
  // its two bools would compile and exchange --help and --version.
  const auto [help, version, misuse, options] = parseCommandLine(args);
  // Testing help, then version, then misuse is what lets the two requests win over a bad line;
  // with both given, help is printed.
  if (help) {
    writeAll(STDOUT_FILENO, helpText(arranger));
    return 0;
  }
  if (version) {
    // The programs' one statement of copyright and license; LICENSE has the full terms.
    const char* const notice =
        " (catorder) " CATORDER_VERSION
        "\n"
        "Copyright (C) 2026 catorder developers\n"
        "License: MIT <https://opensource.org/licenses/MIT>\n"
        "This is free software: you are free to use, change and redistribute it.\n"
        "It is provided \"as is\", without warranty of any kind.\n";
    writeAll(STDOUT_FILENO, std::string(arranger.name) + notice);
    return 0;
  }
  if (!misuse.empty()) return usageError(arranger.name, misuse);
  // Must come before either path sorts: longKeySort is given only the list and a thread count, so
  // the direction does not reach it as an argument.
  setDirection(options.reverse ? Direction::kSmallestFirst : Direction::kLargestFirst);
  // Past reading, the list's length is known, and a lack of memory is named by it.
  if (options.anyLength) {
    // Stays outside the try: if memory runs out while reading, the final length is not known, and
    // runArranger reports the general message instead.
    LongList list = readLongList(options);
    try {
      if (arranger.sortAnyLength != nullptr) {
        arranger.sortAnyLength(list, options);
      } else {
        longKeySort(list, threadCount(options.threads));
      }
      writeLongList(list, options);
    } catch (const std::bad_alloc&) {
      throw listOutOfMemory(list.size());
    }
    return 0;
  }
  // Tried before readList because it does its own reading. False means that nothing has been
  // written, so the ordinary path can still produce the whole output.
  if (arranger.arrangeAtOnce != nullptr && arranger.arrangeAtOnce(options)) return 0;
  // The list is kept in the shared d, not returned, which is why the sort and writeList take only
  // the options. The three calls must stay in this order.
  readList(options);
  try {
    arranger.sort(options);
    writeList(options);
  } catch (const std::bad_alloc&) {
    throw listOutOfMemory(d.size());
  }
  return 0;
}

}  // namespace

// The arena limit is set before run, so it is in force before the sorts can start threads. The
// #ifdef is there because mallopt's M_ARENA_MAX is not defined by every C library.
int runArranger(const Arranger& arranger, int argc, char** argv) noexcept {
#ifdef M_ARENA_MAX
  // glibc gives each new thread an arena of its own, which reserves 64 MiB of address space:
  // under an address-space limit a few of them would take what one thread needs for the list.
  // The threads allocate little, and seldom, so they share the one arena.
  static_cast<void>(mallopt(M_ARENA_MAX, 1));
#endif
  // The handlers are tried from the top, so std::bad_alloc must stand before its base
  // std::exception, or kMemoryExhausted would never be used. The last one stops anything else from
  // leaving a noexcept function, which would terminate the program.
  try {
    return run(arranger, argc, argv);
  } catch (const Failure& failure) {
    reportError(arranger.name, failure.what());
  } catch (const std::bad_alloc&) {
    reportError(arranger.name, kMemoryExhausted);
  } catch (const std::exception& error) {
    reportError(arranger.name, error.what());
  } catch (...) {
    reportError(arranger.name, "unexpected failure");
  }
  // Every handler ends up here; 0 and 2 come only from run.
  return kExitFailure;
}

}  // namespace catorder
