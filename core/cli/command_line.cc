// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#include "core/cli/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "core/io/quote.h"
#include "core/threads/thread_count.h"

namespace catorder {
namespace {

template <bool Options::*flag>
bool setFlag(Options& options, std::string_view /*value*/) {
  options.*flag = true;
  return true;
}

bool setAnyLength(Options& options, std::string_view /*value*/) {
  options.anyLength = true;
  options.wide = true;
  return true;
}

bool setThreads(Options& options, std::string_view value) {
  const std::optional<int> threads = parseThreadCount(value);
  if (threads) options.threads = *threads;
  return threads.has_value();
}

// Each entry's manText and example are its entry in both man pages (doc/man_page.cc writes
// them); a program's own sentences on an option are in its doc/NAME.1.parts.
constexpr std::array kOptions = {
    OptionEntry{
        .name = "wide",
        .valueName = "",
        .help = "compare with keys wide enough for every pair of 32-bit values,\n"
                "so that no comparison fails",
        .set = setFlag<&Options::wide>,
        .manText = R"(Compare with keys wide enough for every pair of signed 32\-bit values (a
joined text has at most 20 digits and a sign), so that no comparison can
fail and every list is arranged.)",
        .example = "$ printf '2 2147483647 1' | @PROGRAM@ --wide; echo\n"
                   "21474836471"},
    OptionEntry{
        .name = "no-count",
        .valueName = "",
        .help = "read the values alone, to the end of the input, with no count",
        .set = setFlag<&Options::noCount>,
        .manText = R"(The input is the values alone, with no count, read to its end; empty or
blank input is the empty list.
A value that is not an integer is named by its position alone
.RB ( "value 2 is not an integer: 'x'" ).
At most 1073741823 values.)",
        .example = "$ seq 5 | @PROGRAM@ --no-count; echo\n"
                   "54321"},
    OptionEntry{.name = "strict",
                .valueName = "",
                .help = "with a count, fail unless the input holds exactly that many values\n"
                        "and nothing but whitespace after them",
                .set = setFlag<&Options::strict>,
                .manText = R"(With a count: input that ends before the
.IR n \-th
value is an error, and so is anything but whitespace after it.
Without it, missing values are 0 and the text after the
.IR n \-th
value is not read.)",
                .example = "$ printf '3 1 2' | @PROGRAM@ --strict\n"
                           "@PROGRAM@: input ends after 2 of 3 values\n"
                           "$ printf '2 1 2 3' | @PROGRAM@ --strict\n"
                           "@PROGRAM@: unexpected text after value 2 of 2: '3'"},
    OptionEntry{.name = "newline",
                .valueName = "",
                .help = "end the output with a line break",
                .set = setFlag<&Options::newline>,
                .manText = "End the output with one line break, also after an empty list.",
                .example = "$ printf '2 1 2' | @PROGRAM@ --newline\n"
                           "21"},
    OptionEntry{.name = "any-length",
                .valueName = "",
                .help = "take values of any number of digits, not only 32-bit ones\n"
                        "(implies --wide)",
                .set = setAnyLength,
                .manText = R"(Take values of any length: each is an optional sign and any number of
digits, at most 1000000 after its leading zeros, which are dropped
.RB ( 007
is written
.BR 7 ,
.B \-0
is written
.BR 0 ).
The order is the one above taken to any length: a value goes first when its
text repeated forever is larger, so 12 and 1212 are still equivalent, and
the negative values follow by numeric value, the one nearest zero first.
No comparison can fail; implies
.BR \-\-wide .
Without it the values are read as signed 32\-bit integers.)",
                .example = "$ printf '3 18446744073709551616 9 -99999999999999999999' | "
                           "@PROGRAM@ --any-length; echo\n"
                           "918446744073709551616-99999999999999999999"},
    OptionEntry{.name = "threads",
                .valueName = "N",
                .help = "let up to N threads (1 to 64) work on a large list; the default is the\n"
                        "number of CPUs this process may run on, at most 16",
                .set = setThreads,
                .manText = R"(Let up to
.I N
threads (1 to 64) work on a long list; shorter lists are handled by one
thread.
The input is read on the threads from 2097152 values on; from 131072 values
on, while one thread reads it, others prepare the memory for the list.
The output is written on one thread for every 4 MiB of its text, up to 8
threads, from 262144 values on.
The output is the same for every
.IR N .
The default is the number of CPUs that the process may run on (its affinity
mask), at most 16;
.B \-\-threads=1
is exactly the one-thread path.)",
                .example = "$ printf '2 1 2' | @PROGRAM@ --threads=4\n"
                           "21"},
};

constexpr std::array kInfoOptions = {
    OptionEntry{.name = "help",
                .valueName = "",
                .help = "display this help and exit",
                .set = nullptr,
                .manText = "Print a summary of the input, the output, the options and the exit "
                           "status,\nand exit."},
    OptionEntry{.name = "version",
                .valueName = "",
                .help = "output version information and exit",
                .set = nullptr,
                .manText = "Print the version and exit."},
};
constexpr const OptionEntry& kHelp = kInfoOptions[0];
constexpr const OptionEntry& kVersion = kInfoOptions[1];

const OptionEntry* find(std::span<const OptionEntry> table, std::string_view name) {
  const auto entry = std::find_if(table.begin(), table.end(),
                                  [name](const OptionEntry& s) { return s.name == name; });
  return entry == table.end() ? nullptr : &*entry;
}

std::string spelling(const OptionEntry& entry) {
  // Appended piece by piece: g++ 12 at -O3 warns (-Wrestrict) on "--" + std::string(...).
  std::string text = "--";
  text += entry.name;
  if (!entry.valueName.empty()) {
    text += '=';
    text += entry.valueName;
  }
  return text;
}

}  // namespace

const std::span<const OptionEntry> kProgramOptions = kOptions;
const std::span<const OptionEntry> kHelpAndVersion = kInfoOptions;

CommandLine parseCommandLine(std::span<const std::string_view> args,
                             std::span<const OptionEntry> table) {
  CommandLine line;
  const auto misuse = [&line](std::string message) {
    if (line.misuse.empty()) line.misuse = std::move(message);
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      line.options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      misuse("unrecognized option " + quoteSafely(arg));
      continue;
    }
    const std::size_t equals = arg.find('=');
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view name = arg.substr(2, hasValue ? equals - 2 : std::string_view::npos);
    const OptionEntry* const entry = name == kHelp.name      ? &kHelp
                                     : name == kVersion.name ? &kVersion
                                                             : find(table, name);
    if (entry == nullptr) {
      misuse("unrecognized option " + quoteSafely(arg));
      continue;
    }
    const std::string option = "'--" + std::string(entry->name) + "'";
    if (entry->valueName.empty()) {
      if (hasValue) {
        misuse("option " + option + " doesn't allow an argument");
      } else if (entry == &kHelp) {
        line.help = true;
      } else if (entry == &kVersion) {
        line.version = true;
      } else {
        entry->set(line.options, {});
      }
      continue;
    }
    std::string_view value;
    if (hasValue) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      misuse("option " + option + " requires an argument");
      continue;
    }
    if (!entry->set(line.options, value)) {
      misuse("invalid argument " + quoteSafely(value) + " for " + option);
    }
  }
  return line;
}

std::string describeOptions(std::span<const OptionEntry> table) {
  std::size_t width = std::max(spelling(kHelp).size(), spelling(kVersion).size());
  for (const OptionEntry& entry : table) width = std::max(width, spelling(entry).size());
  const std::string indent(6, ' ');
  const std::string hangingIndent(indent.size() + width + 2, ' ');
  std::string text;
  const auto describe = [&](const OptionEntry& entry) {
    const std::string head = spelling(entry);
    text += indent + head + std::string(width + 2 - head.size(), ' ');
    for (const char c : entry.help) {
      text += c;
      if (c == '\n') text += hangingIndent;
    }
    text += '\n';
  };
  for (const OptionEntry& entry : table) describe(entry);
  describe(kHelp);
  describe(kVersion);
  return text;
}

}  // namespace catorder
