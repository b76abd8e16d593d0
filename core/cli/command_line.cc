// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#include "core/cli/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/io/quote.h"
#include "core/threads/thread_count.h"

namespace catorder {
namespace {

// The member pointer is a template argument, so each on/off option gets its own plain function for
// the table's set field. It takes no value and cannot fail.
template <bool Options::*flag>
bool setFlag(Options& options, std::string_view /*value*/) {
  options.*flag = true;
  return true;
}

// The TEXT of --separator with its escapes resolved, as paste -d takes them: \n, \t, \\ and \0
// for a line break, a tab, a backslash and a NUL byte. A backslash before anything else, or at
// the end, leaves it without a meaning: false.
bool setSeparator(Options& options, std::string_view value) {
  // Built apart from the options, so that a TEXT refused halfway leaves the separator as it was.
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      text += value[i];
      continue;
    }
    // Steps from the backslash to the character it escapes, so the loop's own ++i then moves past
    // both. A backslash at the end has nothing to step to.
    if (++i == value.size()) return false;
    switch (value[i]) {
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case '\\':
        text += '\\';
        break;
      case '0':
        // Appended as a single char, the NUL becomes one more character of the string and does not
        // end it.
        text += '\0';
        break;
      default:
        return false;
    }
  }
  options.separator = std::move(text);
  return true;
}

// A value that parseThreadCount refuses leaves options.threads unchanged, and the false makes
// parseCommandLine report an invalid argument.
bool setThreads(Options& options, std::string_view value) {
  const std::optional<int> threads = parseThreadCount(value);
  if (threads) options.threads = *threads;
  return threads.has_value();
}

// Each entry's manText and example are its entry in both man pages (doc/man_page.cc writes
// them); a program's own sentences on an option are in its doc/NAME.1.parts.
constexpr std::array kOptions = {
    OptionEntry{.name = "narrow",
                .valueName = "",
                .help = "compare with the program's own key width, as its method does, and\n"
                        "fail on a comparison whose key does not fit",
                .set = setFlag<&Options::narrow>,
                .manText = R"(Make exactly the comparisons of the program's method, each with the
program's own key width, and end the run with an error (exit status 1) at
the first comparison whose joined text does not fit that width (see
LIMITS).
Without it, such a pair is decided exactly by a wider comparison, so every
list of 32\-bit values is arranged; wherever
.B \-\-narrow
accepts a list, the output is the same with it and without it.)",
                .example = "$ printf '3 90000 900 95000' | @PROGRAM@ --narrow; echo\n"
                           "9500090090000\n"
                           "$ printf '2 2147483647 1' | @PROGRAM@; echo\n"
                           "21474836471"},
    OptionEntry{.name = "reverse",
                .valueName = "",
                .help = "write the values in the reverse order: the negative values first, the\n"
                        "one farthest from zero first, then the order of the smallest number",
                .set = setFlag<&Options::reverse>,
                .manText = R"(Write the values in the reverse order: the negative values first, the
one farthest from zero first, then the non\-negative values in the order
that makes their joined text the smallest number.)",
                .example = "$ printf '5 3 30 34 5 9' | @PROGRAM@ -r; echo\n"
                           "3033459\n"
                           "$ printf '3 -1 -20 7' | @PROGRAM@ --reverse; echo\n"
                           "-20-17",
                .shortName = 'r'},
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
    OptionEntry{.name = "separator",
                .valueName = "TEXT",
                .help = "write TEXT between each two values; \\n, \\t, \\\\ and \\0 stand for a\n"
                        "line break, a tab, a backslash and a NUL byte",
                .set = setSeparator,
                .manText = R"(Write
.I TEXT
between each two values: not before the first, nor after the last (with
.B \-\-newline
the line break still comes after the last).
As in
.BR paste (1),
.BR \en ,
.BR \et ,
.B \e\e
and
.B \e0
stand for a line break, a tab, a backslash and a NUL byte; a backslash
before anything else, or at the end, is a usage error (exit status 2).
Equivalent values such as 12 and 1212 form the same number in either order;
a separator shows which came first, and that is the same for every number
of threads, but may differ between the two programs and with
.BR \-\-narrow .)",
                .example = "$ seq 3 | @PROGRAM@ --no-count --separator='\\n' --newline\n"
                           "3\n"
                           "2\n"
                           "1\n"
                           "$ printf '3 1 2 3' | @PROGRAM@ --separator=', '; echo\n"
                           "3, 2, 1"},
    OptionEntry{.name = "any-length",
                .valueName = "",
                .help = "take values of any number of digits, not only 32-bit ones",
                .set = setFlag<&Options::anyLength>,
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
No comparison can fail, so
.B \-\-narrow
makes no difference here.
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

// Their set is null, so parseCommandLine must recognize these two before it calls set on an entry.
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
// The indexes follow the order of kInfoOptions. Both names must refer to the array's own entries,
// not to copies, because parseCommandLine compares addresses.
constexpr const OptionEntry& kHelp = kInfoOptions[0];
constexpr const OptionEntry& kVersion = kInfoOptions[1];

// Gives "--reverse" or, with a value, "--threads=N". describeOptions uses it both to measure the
// column and to fill it, so the two agree.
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

// The option table in getopt_long's terms, and getopt's answers turned back into the table's
// entries and into messages worded as getopt words them.
class GetoptTable {
 public:
  // Keeps pointers into the table, which must outlive this object. longOptions in turn points into
  // names_, so the object has to stay in place while getopt_long uses it.
  explicit GetoptTable(std::span<const OptionEntry> table) {
    for (const OptionEntry& entry : table) entries_.push_back(&entry);
    for (const OptionEntry& entry : kInfoOptions) entries_.push_back(&entry);
    // A leading ':' tells a missing value (':') from an unknown option ('?').
    shortOptions.push_back(':');
    for (const OptionEntry* entry : entries_) {
      names_.emplace_back(entry->name);
      if (entry->shortName == '\0') continue;
      shortOptions += entry->shortName;
      // The colon after a letter tells getopt_long that the option takes a value. With only -r in
      // the table the whole string is ":r".
      if (!entry->valueName.empty()) shortOptions += ':';
    }
    // A second loop, because c_str() may be taken only once names_ has stopped growing: growth
    // moves the strings, and the characters of short ones move with them.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // With a null flag, getopt_long returns the last field, here kLongCode plus the entry's
      // index. Entry 1 gives 0x101, which entryOf turns back into index 1.
      longOptions.push_back({names_[i].c_str(),
                             entries_[i]->valueName.empty() ? no_argument : required_argument,
                             nullptr, kLongCode + static_cast<int>(i)});
    }
    // getopt_long finds the end of the array by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});
  }

  // The entry of what getopt_long returned for an option that it took.
  [[nodiscard]] const OptionEntry& entryOf(int found) const {
    // Codes from kLongCode up carry an index into entries_, whose order longOptions shares.
    if (found >= kLongCode) return *entries_[static_cast<std::size_t>(found - kLongCode)];
    // The search result is used unchecked: a lower code must be the letter of an entry. This holds
    // because getopt_long answers an unknown letter with '?', which parseCommandLine handles
    // first.
    return **std::find_if(entries_.begin(), entries_.end(),
                          [found](const OptionEntry* entry) { return entry->shortName == found; });
  }

  // The message for getopt_long's '?' or ':', given its optopt and the word it stopped at.
  [[nodiscard]] std::string misuseMessage(int found, int code, std::string_view word) const {
    // glibc leaves optopt at 0 when a long option is unknown or ambiguous, so only the word itself
    // can tell which.
    if (code == 0) return unknownLongOption(word);
    // Below kLongCode the code is the character of a short option, one that lacks its value (':')
    // or is unknown ('?').
    if (code < kLongCode) {
      const std::string option = quoteSafely(std::string(1, static_cast<char>(code)));
      return (found == ':' ? "option requires an argument -- " : "invalid option -- ") + option;
    }
    // What remains is a long option that was recognized, but lacks its value (':') or was given
    // one it does not take, as in --reverse=x.
    const std::string option = "'--" + std::string(entryOf(code).name) + "'";
    return "option " + option +
           (found == ':' ? " requires an argument" : " doesn't allow an argument");
  }

  std::string shortOptions;
  std::vector<option> longOptions;

 private:
  // Long options' codes lie above every character, so that they never meet a short one.
  static constexpr int kLongCode = 0x100;

  // A word that names no option, or that more than one option begins with.
  [[nodiscard]] std::string unknownLongOption(std::string_view word) const {
    // Drops a value after '='. Without one, find returns npos and substr keeps the whole word.
    const std::string_view given = word.substr(0, word.find('='));
    std::vector<std::string> candidates;
    for (const OptionEntry* entry : entries_) {
      // The dashes are part of the comparison, since given still has them: "--n" matches --narrow,
      // --no-count and --newline.
      if (("--" + std::string(entry->name)).starts_with(given)) {
        candidates.push_back("'--" + std::string(entry->name) + "'");
      }
    }
    // getopt_long accepts an unambiguous beginning by itself, so a word that comes here with fewer
    // than two candidates names no option.
    if (candidates.size() < 2) return "unrecognized option " + quoteSafely(word);
    std::string message = "option " + quoteSafely(given) + " is ambiguous; possibilities:";
    for (const std::string& candidate : candidates) message += " " + candidate;
    return message;
  }

  // Not owned: these point to the caller's table first, then to kInfoOptions.
  std::vector<const OptionEntry*> entries_;
  // Owns the NUL-terminated names that longOptions points to, in the order of entries_.
  std::vector<std::string> names_;
};

}  // namespace

// These spans only view the arrays above, which live as long as the program.
const std::span<const OptionEntry> kProgramOptions = kOptions;
const std::span<const OptionEntry> kHelpAndVersion = kInfoOptions;

CommandLine parseCommandLine(std::span<const std::string_view> args,
                             std::span<const OptionEntry> table) {
  CommandLine line;
  // Keeps the first message only. Parsing goes on after a misuse, so a later --help or --version
  // is still recorded.
  const auto misuse = [&line](std::string message) {
    if (line.misuse.empty()) line.misuse = std::move(message);
  };
  GetoptTable getopt(table);
  // getopt_long reorders the pointers of its argv, and its first entry is the program's name.
  std::vector<std::string> words{"program"};
  // Copies, because getopt_long wants writable, NUL-terminated strings, which a string_view does
  // not promise. All words go in before their addresses are taken below, since growth could move
  // them.
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null that an argv has; argc does not count it.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  opterr = 0;  // the messages are made here, with the program's name and quoting
  optind = 0;  // 0, not 1: glibc then starts afresh, also after an earlier parse
  // Ends at -1. By then getopt_long has moved the words that are not options to the end, with
  // optind at the first of them, unless POSIXLY_CORRECT makes it stop at the first such word.
  for (int found = 0; (found = getopt_long(argc, argv.data(), getopt.shortOptions.c_str(),
                                           getopt.longOptions.data(), nullptr)) != -1;) {
    if (found == '?' || found == ':') {
      // After a faulty long option optind is already past it, so the word is one back.
      // misuseMessage reads the word only in that case, when optopt is 0.
      misuse(getopt.misuseMessage(found, optopt, argv[static_cast<std::size_t>(optind) - 1]));
      continue;
    }
    const OptionEntry& entry = getopt.entryOf(found);
    // Compared by address, and before set is called, which is null for these two.
    if (&entry == &kHelp) {
      line.help = true;
    } else if (&entry == &kVersion) {
      line.version = true;
    } else {
      // optarg is null for an option without a value, and a string_view must not be made from a
      // null pointer.
      const std::string_view value = optarg != nullptr ? optarg : "";
      // The message gives the long name, also when the option was given by its letter.
      if (!entry.set(line.options, value)) {
        misuse("invalid argument " + quoteSafely(value) + " for '--" + std::string(entry.name) +
               "'");
      }
    }
  }
  // The + 1 leaves out the closing null. What remains from optind on are the input files, in the
  // order given.
  for (auto at = static_cast<std::size_t>(optind); at + 1 < argv.size(); ++at) {
    line.options.files.emplace_back(argv[at]);
  }
  return line;
}

std::string describeOptions(std::span<const OptionEntry> table) {
  // Starts from --help and --version, which are described after any table, even an empty one.
  std::size_t width = std::max(spelling(kHelp).size(), spelling(kVersion).size());
  for (const OptionEntry& entry : table) width = std::max(width, spelling(entry).size());
  // "  -r, --reverse", and long options alone in the same column: "      --newline".
  constexpr std::size_t kIndent = 6;
  // Continuation lines start under the first line's help text. For kProgramOptions the widest
  // spelling is --separator=TEXT with 16 characters, so they are indented by 6 + 16 + 2 = 24.
  const std::string hangingIndent(kIndent + width + 2, ' ');
  std::string text;
  const auto describe = [&](const OptionEntry& entry) {
    const std::string head = spelling(entry);
    // Both forms are kIndent characters wide: "  -r, " is six, like the blanks that replace it.
    text += entry.shortName != '\0' ? std::string("  -") + entry.shortName + ", "
                                    : std::string(kIndent, ' ');
    // Each spelling described was counted in width, so the subtraction cannot wrap and at least
    // two blanks follow.
    text += head + std::string(width + 2 - head.size(), ' ');
    for (const char c : entry.help) {
      text += c;
      // Indents after each line break inside the help text. An entry's help should not end in one,
      // or a line of blanks would follow.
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
