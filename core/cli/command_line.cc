// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#include "core/cli/command_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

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

constexpr std::array kOptions = {
    OptionEntry{"wide", "",
                "compare with keys wide enough for every pair of 32-bit values,\n"
                "so that no comparison fails",
                setFlag<&Options::wide>},
    OptionEntry{"no-count", "", "read the values alone, to the end of the input, with no count",
                setFlag<&Options::noCount>},
    OptionEntry{"strict", "",
                "with a count, fail unless the input holds exactly that many values\n"
                "and nothing but whitespace after them",
                setFlag<&Options::strict>},
    OptionEntry{"newline", "", "end the output with a line break", setFlag<&Options::newline>},
    OptionEntry{"any-length", "",
                "take values of any number of digits, not only 32-bit ones\n"
                "(implies --wide)",
                setAnyLength},

    OptionEntry{"threads", "N",
                "let up to N threads (1 to 64) work on a large list; the default is the\n"
                "number of CPUs this process may run on, at most 16",
                setThreads},
};

constexpr OptionEntry kHelp{"help", "", "display this help and exit", nullptr};
constexpr OptionEntry kVersion{"version", "", "output version information and exit", nullptr};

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

// Keeps the first thing wrong with the line.
void noteMisuse(CommandLine& line, std::string message) {
  if (line.misuse.empty()) line.misuse = std::move(message);
}

// Records args[i], "--name" or "--name=VALUE", in line. An option that takes a value and has
// none after '=' takes the next argument, and i moves on to it.
void takeOption(CommandLine& line, std::span<const std::string_view> args, std::size_t& i,
                std::span<const OptionEntry> table) {
  const std::string_view arg = args[i];
  const std::size_t equals = arg.find('=');
  const bool hasValue = equals != std::string_view::npos;
  const std::string_view name = arg.substr(2, hasValue ? equals - 2 : std::string_view::npos);
  const OptionEntry* const entry = name == kHelp.name      ? &kHelp
                                   : name == kVersion.name ? &kVersion
                                                           : find(table, name);
  if (entry == nullptr) {
    noteMisuse(line, "unrecognized option " + quoteSafely(arg));
    return;
  }
  const std::string option = "'--" + std::string(entry->name) + "'";
  if (entry->valueName.empty()) {
    if (hasValue) {
      noteMisuse(line, "option " + option + " doesn't allow an argument");
    } else if (entry == &kHelp) {
      line.help = true;
    } else if (entry == &kVersion) {
      line.version = true;
    } else {
      entry->set(line.options, {});
    }
    return;
  }
  std::string_view value;
  if (hasValue) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    noteMisuse(line, "option " + option + " requires an argument");
    return;
  }
  if (!entry->set(line.options, value)) {
    noteMisuse(line, "invalid argument " + quoteSafely(value) + " for " + option);
  }
}

}  // namespace

const std::span<const OptionEntry> kProgramOptions = kOptions;

CommandLine parseCommandLine(std::span<const std::string_view> args,
                             std::span<const OptionEntry> table) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      line.options.files.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (!arg.starts_with("--")) {
      noteMisuse(line, "unrecognized option " + quoteSafely(arg));
    } else {
      takeOption(line, args, i, table);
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
