/*
 * Carries an arranging program from its command line to its exit status. run reads all the
 * arguments before acting on them, then prints the help or version text, refuses a bad line, or
 * calls readList, the arranger's sort and writeList in that order; no list is passed between those
 * three calls. Exceptions that leave run end in runArranger, which turns them into a message on
 * standard error and status 1.
 */
#include "core/program.h"

#include <unistd.h>

#include <exception>
#include <new>
#include <string>

#include "core/failure.h"
#include "core/fd_io.h"
#include "core/number_list.h"
#include "core/quote.h"

#ifndef CATORDER_VERSION
#error "CATORDER_VERSION must be defined by the build"
#endif

namespace catorder {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

std::string helpText(const Arranger& arranger) {
  // The method text is followed by a single line break, so a blank line before the options has to
  // come from the text itself.
  const std::string name(arranger.name);
  return "Usage: " + name + " [OPTION]\n" +
         "Arrange integers so that their decimal texts, written side by side, form the largest\n"
         "number.\n"
         "\n"
         "Reads a count n and then n integers from standard input: signed 32-bit decimal\n"
         "integers, each with an optional sign, separated by whitespace. Values missing at the\n"
         "end of the input are 0; text after the n-th value is ignored. Writes the values to\n"
         "standard output back to back, with no separator and no line break: the non-negative\n"
         "values first, in the order that forms the largest number, then the negative values,\n"
         "the one nearest zero first.\n"
         "\n" +
         std::string(arranger.method) +
         "\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status:\n"
         " 0  the list was arranged and written\n"
         " 1  malformed input, a comparison whose key is out of range, too little memory,\n"
         "    or a read or write error\n"
         " 2  a bad command line\n";
}

void reportError(std::string_view name, const std::string& message) noexcept {
  // Building the message can throw as well as writing it. An exception leaving this noexcept
  // function would end the program before it could return its status.
  try {
    writeAll(STDERR_FILENO, std::string(name) + ": " + message + "\n");
  } catch (...) {
    // Nowhere left to report to.
  }
}

int usageError(std::string_view name, const std::string& message) {
  reportError(name, message + "\nTry '" + std::string(name) + " --help' for more information.");
  return kExitUsage;
}

// Runs the command line's request; returns the exit status. As is usual, --help and --version
// win over anything else on the line.
int run(const Arranger& arranger, int argc, char** argv) {
  // The loop only records what it finds, so a bad option followed by --help still prints the help.
  bool help = false;
  bool version = false;
  std::string misuse;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // optionsEnded is tested first: after "--", even "--help" or a second "--" is an operand. A
    // lone "-" and an empty argument are operands too.
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      // Only the first misuse is kept, so the operands a b are reported as the extra operand a.
      if (misuse.empty()) misuse = "extra operand " + quoteSafely(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (misuse.empty()) {
      misuse = "unrecognized option " + quoteSafely(arg);
    }
  }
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
  // Checked before readList, so a bad command line is refused without waiting for input.
  if (!misuse.empty()) return usageError(arranger.name, misuse);
  readList();
  const Options options;
  // If the sort throws, writeList is not reached.
  arranger.sort(options);
  writeList();
  return 0;
}

}  // namespace

int runArranger(const Arranger& arranger, int argc, char** argv) noexcept {
  try {
    return run(arranger, argc, argv);
  } catch (const Failure& failure) {
    reportError(arranger.name, failure.what());
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to come before the general
    // one to give this message.
    reportError(arranger.name, "memory exhausted");
  } catch (const std::exception& error) {
    reportError(arranger.name, error.what());
  } catch (...) {
    reportError(arranger.name, "unexpected failure");
  }
  // Reached only through a handler above; a usage error returns its 2 from run.
  return kExitFailure;
}

}  // namespace catorder
