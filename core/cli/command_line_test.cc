// core/cli: the command line, and the program frame that reads, sorts and writes the list.
#include "core/cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/quote.h"

namespace catorder {
namespace {

// The parse in one line, so that a table row states it whole: the requests and flags that are
// set, the files, and the misuse.
std::string summary(const CommandLine& line) {
  // The order is fixed: requests, flags, separator, files, misuse. Expected strings follow it
  // whatever the order of the arguments, so "--x --narrow" gives "narrow misuse: ...".
  std::string text;
  // The space goes in only when text already holds something, so the first word has none before it
  // and a parse that sets nothing gives "".
  const auto add = [&text](bool set, const char* word) {
    if (set) text += std::string(text.empty() ? "" : " ") + word;
  };
  add(line.help, "help");
  add(line.version, "version");
  add(line.options.narrow, "narrow");
  add(line.options.reverse, "reverse");
  add(line.options.noCount, "no-count");
  add(line.options.strict, "strict");
  add(line.options.newline, "newline");
  add(line.options.anyLength, "any-length");
  // An empty separator leaves no trace, so the row SeparatorEmpty shows only that "--separator="
  // is no misuse. Quoting keeps control bytes readable in a failed row: a line break shows as
  // \x0a.
  if (!line.options.separator.empty()) {
    text += (text.empty() ? "separator: " : " separator: ") + quoteSafely(line.options.separator);
  }
  // The brackets keep an empty operand visible: {""} gives "files: []", while no operand at all
  // gives no "files:" part.
  if (!line.options.files.empty()) {
    text += text.empty() ? "files:" : " files:";
    for (const std::string& file : line.options.files) text += " [" + file + "]";
  }
  // The misuse is added even when help is set, so a row can show that the parser keeps both; run
  // in program.cc then decides which one counts.
  if (!line.misuse.empty()) text += (text.empty() ? "misuse: " : " misuse: ") + line.misuse;
  return text;
}

// One row of either table. The name ends up in the test's name, so it must be unique within its
// table and hold only letters, digits and underscores. The args leave out the program's name and
// are views of string literals, which live as long as the program.
struct Case {
  const char* name;
  std::vector<std::string_view> args;
  std::string parsed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failed row would be shown as the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// These rows run against kProgramOptions, so a new option there can break the abbreviation rows:
// another name beginning with "new" would make "--new" ambiguous. In AbbreviatedValueOption the
// summary says nothing of "--thr=2"; the row shows only that it is accepted and that "--sep" takes
// the next argument.
const Case kCases[] = {
    {"Nothing", {}, ""},
    {"EachFlag", {"--narrow"}, "narrow"},
    {"Reverse", {"--reverse"}, "reverse"},
    {"ReverseShort", {"-r"}, "reverse"},
    {"NoCount", {"--no-count"}, "no-count"},
    {"Strict", {"--strict"}, "strict"},
    {"Newline", {"--newline"}, "newline"},
    {"AnyLength", {"--any-length"}, "any-length"},
    {"FlagsAndFilesInAnyOrder",
     {"--narrow", "--no-count", "--newline", "a.txt", "-"},
     "narrow no-count newline files: [a.txt] [-]"},
    {"OptionAfterAFile", {"a.txt", "--strict", "b.txt"}, "strict files: [a.txt] [b.txt]"},
    {"FlagTwice", {"--narrow", "--narrow"}, "narrow"},
    {"StdinMoreThanOnce", {"-", "a", "-"}, "files: [-] [a] [-]"},
    {"DoubleDashEndsOptions", {"--", "-x", "--narrow", "--"}, "files: [-x] [--narrow] [--]"},
    {"OptionsBeforeDoubleDash", {"--newline", "--", "-"}, "newline files: [-]"},
    {"EmptyOperandIsAFile", {""}, "files: []"},
    // --help and --version win over everything else on the line.
    {"Help", {"--help"}, "help"},
    {"Version", {"--version"}, "version"},
    {"HelpWinsOverMisuse",
     {"--bogus", "--help", "a.txt"},
     "help files: [a.txt] misuse: "
     "unrecognized option '--bogus'"},
    {"HelpAfterDoubleDashIsAFile", {"--", "--help"}, "files: [--help]"},
    // Usage errors; the first one is reported.
    {"UnknownLongOption", {"--bogus"}, "misuse: unrecognized option '--bogus'"},
    {"UnknownShortOption", {"-x"}, "misuse: invalid option -- 'x'"},
    {"UnknownShortOptionAfterAKnownOne", {"-rx"}, "reverse misuse: invalid option -- 'x'"},
    {"UnknownOptionWithValue", {"--bogus=1"}, "misuse: unrecognized option '--bogus=1'"},
    {"CaseMatters", {"--NEWLINE"}, "misuse: unrecognized option '--NEWLINE'"},
    {"HostileOptionEscaped", {"--\x1b[2J"}, "misuse: unrecognized option '--\\x1b[2J'"},
    {"FlagGivenAValue", {"--narrow=yes"}, "misuse: option '--narrow' doesn't allow an argument"},
    {"AbbreviationGivenAValue",
     {"--new=1"},
     "misuse: option '--newline' doesn't allow an argument"},
    {"FlagGivenAnEmptyValue",
     {"--newline="},
     "misuse: option '--newline' doesn't allow an "
     "argument"},
    {"HelpGivenAValue", {"--help=x"}, "misuse: option '--help' doesn't allow an argument"},
    {"FirstMisuseReported", {"--x", "--y"}, "misuse: unrecognized option '--x'"},
    {"RestStillParsedAfterMisuse", {"--x", "--narrow"}, "narrow misuse: unrecognized option '--x'"},
    // Abbreviations: any beginning that no other option shares.
    {"Abbreviation", {"--new"}, "newline"},
    {"AbbreviationOfOneLetterMore", {"--nar", "--no"}, "narrow no-count"},
    {"AmbiguousAbbreviation",
     {"--n"},
     "misuse: option '--n' is ambiguous; possibilities: '--narrow' '--no-count' '--newline'"},
    {"AmbiguousAbbreviationWithAValue",
     {"--ne=1", "--n=2"},
     "misuse: option '--newline' doesn't allow an argument"},
    {"AbbreviatedValueOption", {"--thr=2", "--sep", ","}, "separator: ','"},
    // The separator's escapes, as paste -d takes them.
    {"Separator", {"--separator=, "}, "separator: ', '"},
    {"SeparatorEscapes", {"--separator=\\n\\t\\\\x"}, "separator: '\\x0a\\x09\\\\x'"},
    {"SeparatorNul", {"--separator=a\\0b"}, "separator: 'a\\x00b'"},
    {"SeparatorEmpty", {"--separator=", "--separator", ""}, ""},
    {"SeparatorUnknownEscape",
     {"--separator=a\\qb"},
     "misuse: invalid argument 'a\\\\qb' for '--separator'"},
    {"SeparatorEndsInABackslash",
     {"--separator=ab\\"},
     "misuse: invalid argument 'ab\\\\' for '--separator'"},
};

// Each table has a fixture of its own, because an instantiation feeds its rows to every TEST_P of
// the fixture; with one fixture, both tables would run against both option tables.
class ParseCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ParseCommandLine, Table) {
  const Case& c = GetParam();
  EXPECT_EQ(summary(parseCommandLine(c.args)), c.parsed);
}

INSTANTIATE_TEST_SUITE_P(ProgramOptions, ParseCommandLine, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // Names the test after its row instead of its index, as in
                           // ProgramOptions/ParseCommandLine.Table/Reverse, so rows can be added
                           // or moved without renaming the others.
                           return std::string(param.param.name);
                         });

// Options with a value, on a table of their own: "mode" takes "narrow" or "wide".
bool setMode(Options& options, std::string_view value) {
  // narrow is written before the value is judged: "wide" clears it and is accepted by the second
  // test, while "huge" clears it too but returns false, which the parser reports as an invalid
  // argument.
  options.narrow = value == "narrow";
  return options.narrow || value == "wide";
}

// The empty valueName makes "newline" a flag; its setter returns the value assigned, true, so it
// never rejects. The line break in the help of "mode" is there for the DescribeOptions test.
const OptionEntry kSpecsWithAValue[] = {
    {"newline", "", "end with a line break",
     [](Options& options, std::string_view /*value*/) { return options.newline = true; }},
    {"mode", "M", "wide or narrow\nkeys", setMode},
};

// A separate value is consumed whatever it looks like: in "--mode - a" the "-" goes to setMode,
// which refuses it, and only "a" is a file. A joined value starts after the first "=", so
// "--mode=narrow=1" passes on "narrow=1".
const Case kValueCases[] = {
    {"Joined", {"--mode=narrow"}, "narrow"},
    {"Separate", {"--mode", "narrow", "a"}, "narrow files: [a]"},
    {"SeparateValueMayStartWithADash",
     {"--mode", "-", "a"},
     "files: [a] misuse: invalid argument '-' for '--mode'"},
    {"ValueMayHoldAnEqualsSign",
     {"--mode=narrow=1"},
     "misuse: invalid argument 'narrow=1' for "
     "'--mode'"},
    {"OtherValueTaken", {"--mode=wide", "--newline"}, "newline"},
    {"InvalidValue", {"--mode=huge"}, "misuse: invalid argument 'huge' for '--mode'"},
    {"EmptyValue", {"--mode="}, "misuse: invalid argument '' for '--mode'"},
    {"MissingValue",
     {"--newline", "--mode"},
     "newline misuse: option '--mode' requires an "
     "argument"},
    {"MissingValueBeforeHelp",
     {"--help", "--mode"},
     "help misuse: option '--mode' requires an "
     "argument"},
};

class ParseOptionWithAValue : public ::testing::TestWithParam<Case> {};

TEST_P(ParseOptionWithAValue, Table) {
  const Case& c = GetParam();
  // The table given here replaces kProgramOptions, yet "--help" still parses, since the parser
  // adds it to any table.
  EXPECT_EQ(summary(parseCommandLine(c.args, kSpecsWithAValue)), c.parsed);
}

INSTANTIATE_TEST_SUITE_P(TestOptions, ParseOptionWithAValue, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

// The texts start in column 17, counted from 0: six spaces, the nine characters of "--newline" or
// "--version", the longest names, and a gap of two. The shorter "--mode=M" is padded, and its
// second line is indented to the same column.
TEST(DescribeOptions, AlignsTheTextsAndShowsTheValue) {
  EXPECT_EQ(describeOptions(kSpecsWithAValue),
            "      --newline  end with a line break\n"
            "      --mode=M   wide or narrow\n"
            "                 keys\n"
            "      --help     display this help and exit\n"
            "      --version  output version information and exit\n");
}

}  // namespace
}  // namespace catorder
