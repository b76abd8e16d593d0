// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#ifndef CATORDER_CORE_CLI_COMMAND_LINE_H_
#define CATORDER_CORE_CLI_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>

#include "core/options.h"

namespace catorder {

// One option. A flag is given as "--name" (or an abbreviation that no other option begins
// with); an option with a value as "--name=VALUE" or as "--name VALUE". One with a short name
// is also "-x" (with a value "-xVALUE" or "-x VALUE").
struct OptionEntry {
  std::string_view name;       // without the leading "--"
  std::string_view valueName;  // empty for a flag; otherwise how --help names the value ("N")
  std::string_view help;       // its text in --help, lines separated by '\n'
  // Records the option in options; value is empty for a flag. Returns false when the value is
  // not one the option takes.
  bool (*set)(Options& options, std::string_view value);
  // Its entry in the man pages' OPTIONS, as roff lines, true of both programs.
  std::string_view manText = {};
  // Plain text, not roff: shell lines after "$ " and what they print, with @PROGRAM@ where the
  // program's name goes. Empty only for --help and --version.
  std::string_view example = {};
  // The one-letter name, or '\0' for none: given only where a habit of the standard tools
  // exists for it.
  char shortName = '\0';
};

// The options of both programs, besides --help and --version.
extern const std::span<const OptionEntry> kProgramOptions;

// --help and --version, which every command line takes and which parseCommandLine answers
// itself, in the order that --help lists them.
extern const std::span<const OptionEntry> kHelpAndVersion;

// What a command line asks for. --help and --version win over everything else on the line,
// misuse included.
struct CommandLine {
  bool help = false;
  bool version = false;
  // The first thing wrong with the line, as a message without the program's name; empty when
  // nothing is.
  std::string misuse;
  Options options;
};

// Parses the arguments after the program's name with getopt_long, as GNU tools do: options and
// FILE operands may come in any order, a long option may be abbreviated, "--" ends the options,
// and "-" is an operand (standard input). Not reentrant (getopt's state is global).
[[nodiscard]] CommandLine parseCommandLine(std::span<const std::string_view> args,
                                           std::span<const OptionEntry> table = kProgramOptions);

// The option lines of --help for table, followed by those of --help and --version.
[[nodiscard]] std::string describeOptions(std::span<const OptionEntry> table = kProgramOptions);

}  // namespace catorder

#endif  // CATORDER_CORE_CLI_COMMAND_LINE_H_
