// Whole-program runs of the built binaries: exit status, standard output and standard error are
// checked together.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/io/parallel_long_reader.h"
#include "core/io/parallel_reader.h"
#include "core/io/parallel_writer.h"
#include "tests/support/arrangement.h"
#include "tests/support/long_arrangement.h"
#include "tests/support/run_program.h"

namespace catorder {
namespace {

using testing::Launch;
using testing::Outcome;
using testing::runProgram;

struct Program {
  const char* name;
  const char* path;
};

const Program kPivotcat{"pivotcat", PIVOTCAT_PATH};
const Program kPaircat{"paircat", PAIRCAT_PATH};
const std::vector<Program> kPrograms = {kPivotcat, kPaircat};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// "{}" in out and err stands for the program's name.
struct Case {
  const char* name;
  Launch launch;
  int exitStatus;
  std::string out;
  std::string err;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string withName(std::string text, const std::string& name) {
  for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at)) {
    text.replace(at, 2, name);
  }
  return text;
}

void expectOutcome(const Program& program, const Case& c) {
  const Outcome outcome = runProgram(program.path, c.launch);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, c.exitStatus);
  EXPECT_EQ(outcome.out, withName(c.out, program.name));
  EXPECT_EQ(outcome.err, withName(c.err, program.name));
}

Launch input(std::string text) {
  Launch launch;
  launch.input = std::move(text);
  return launch;
}

Launch args(std::vector<std::string> arguments) {
  Launch launch;
  launch.args = std::move(arguments);
  return launch;
}

Launch withStdin(Launch::Stdin mode, Launch launch) {
  launch.stdinMode = mode;
  return launch;
}

Launch withStdout(Launch::Stdout mode, Launch launch) {
  launch.stdoutMode = mode;
  return launch;
}

Launch ignoringSigpipe(Launch launch) {
  launch.ignoreSigpipe = true;
  return launch;
}

Launch withArgs(std::vector<std::string> arguments, Launch launch) {
  launch.args = std::move(arguments);
  return launch;
}

// Files created in the program's working directory before it starts.
Launch withFiles(std::vector<std::pair<std::string, std::string>> files, Launch launch) {
  launch.files = std::move(files);
  return launch;
}

Launch nonBlocking(Launch launch) {
  launch.nonBlocking = true;
  return launch;
}

using Stdin = Launch::Stdin;
using Stdout = Launch::Stdout;

// More output than a pipe holds, so that a slow reader keeps the writer waiting. Equal values,
// so that paircat's n(n - 1) / 2 comparisons stay cheap, and negative, so that their keys fit
// 32 bits.
constexpr int kManyValues = 12000;
std::string manyEqualValues() {
  std::string text = std::to_string(kManyValues) + "\n";
  for (int i = 0; i < kManyValues; ++i) text += "-123456789 ";
  return text;
}
std::string manyEqualValuesArranged() {
  std::string text;
  for (int i = 0; i < kManyValues; ++i) text += "-123456789";
  return text;
}

const Case kCommonCases[] = {
    // Main paths.
    {"Example", input("5\n3 30 34 5 9\n"), 0, "9534330", ""},
    {"EmptyInput", input(""), 0, "", ""},
    {"CountZero", input("0\n"), 0, "", ""},
    {"MissingValuesAreZero", input("3 1 2"), 0, "210", ""},
    {"ZerosStaySeparate", input("2 0 0"), 0, "00", ""},
    {"NegativesLastNearestZeroFirst", input("4 -5 2 -3 0"), 0, "20-3-5", ""},
    {"ValuesOverManyLines", input("3\n1\n\n2\n3\nignored"), 0, "321", ""},
    {"InputInTinyPieces", withStdin(Stdin::kTrickle, input("5\n3 30 34 5 9\n")), 0, "9534330", ""},
    {"NonBlockingInputFedSlowly",
     nonBlocking(withStdin(Stdin::kTrickle, input("5\n3 30 34 5 9\n"))), 0, "9534330", ""},
    {"NonBlockingOutputReadSlowly",
     nonBlocking(withStdout(Stdout::kSlowPipe, input(manyEqualValues()))), 0,
     manyEqualValuesArranged(), ""},
    {"InputInPiecesOutputReadSlowly",
     withStdout(Stdout::kSlowPipe, withStdin(Stdin::kPieces, input(manyEqualValues()))), 0,
     manyEqualValuesArranged(), ""},
    // A read error after the input, whether the pipe is read ahead or not; and never met when the
    // count's values end before it.
    {"ReadErrorAfterTheInput", withStdin(Stdin::kResetSocket, input("3 1 2")), 1, "",
     "{}: read error: Connection reset by peer\n"},
    {"ReadErrorAfterTheInputOnOneThread",
     withArgs({"--threads=1"}, withStdin(Stdin::kResetSocket, input("3 1 2"))), 1, "",
     "{}: read error: Connection reset by peer\n"},
    {"ReadErrorAfterTheInputOfAnyLength",
     withArgs({"--any-length"}, withStdin(Stdin::kResetSocket, input("3 1 2"))), 1, "",
     "{}: read error: Connection reset by peer\n"},
    {"ReadErrorAfterTheCountsValuesNeverMet", withStdin(Stdin::kResetSocket, input("3 1 2 3 4")), 0,
     "321", ""},
    {"ReadErrorAfterTheCountsValuesNeverMetOfAnyLength",
     withArgs({"--any-length"}, withStdin(Stdin::kResetSocket, input("3 1 2 3 4"))), 0, "321", ""},
    // Malformed input.
    {"CountNotANumber", input("x"), 1, "", "{}: count is not an integer: 'x'\n"},
    {"ValueNotANumber", input("3 1 --5 2"), 1, "", "{}: value 2 of 3 is not an integer: '--5'\n"},
    {"LoneMinus", input("2 1 -"), 1, "", "{}: value 2 of 2 is not an integer: '-'\n"},
    {"FractionWhereAValueIsDue", input("2 1.5 3"), 1, "",
     "{}: value 2 of 2 is not an integer: '.5'\n"},
    {"ValueOutOfRange", input("2 1 2147483648"), 1, "",
     "{}: value 2 of 2 is outside the 32-bit range: '2147483648'\n"},
    {"NegativeCount", input("-2 1 2"), 1, "", "{}: count is negative: '-2'\n"},
    {"CountAboveMaximum", input("1073741824 1"), 1, "",
     "{}: count is above the maximum of 1073741823: '1073741824'\n"},
    {"HostileTextEscaped", input("1 \x1b]0;owned\x07"), 1, "",
     "{}: value 1 of 1 is not an integer: '\\x1b]0;owned\\x07'\n"},
    // Command line.
    {"Version", args({"--version"}), 0,
     "{} (catorder) " CATORDER_VERSION "\nCopyright (C) 2026 catorder developers\n"
     "License: MIT <https://opensource.org/licenses/MIT>\n"
     "This is free software: you are free to use, change and redistribute it.\n"
     "It is provided \"as is\", without warranty of any kind.\n",
     ""},
    {"UnknownOption", args({"--bogus"}), 2, "",
     "{}: unrecognized option '--bogus'\nTry '{} --help' for more information.\n"},
    {"FlagGivenAValue", args({"--narrow=yes"}), 2, "",
     "{}: option '--narrow' doesn't allow an argument\nTry '{} --help' for more information.\n"},
    {"UnknownOptionAmongGoodOnes", args({"--narrow", "a.txt", "--bogus", "--newline"}), 2, "",
     "{}: unrecognized option '--bogus'\nTry '{} --help' for more information.\n"},
    // FILE operands.
    {"TwoFilesAsOneInput",
     withFiles({{"a.txt", "3 12"}, {"b.txt", "34 5"}}, args({"a.txt", "b.txt"})), 0, "53412", ""},
    {"StdinBetweenFiles",
     withFiles({{"a.txt", "4 1"}, {"b.txt", "3 4"}},
               withArgs({"a.txt", "-", "b.txt"}, input("22"))),
     0, "43221", ""},
    {"StdinNamedTwiceReadsOn",
     withFiles({{"a.txt", "6"}}, withArgs({"-", "a.txt", "-"}, input("3 5"))), 0, "650", ""},
    {"DashAloneIsStdin", withArgs({"-"}, input("2 1 2")), 0, "21", ""},
    {"FileNamedLikeAnOptionAfterDoubleDash", withFiles({{"-x", "2 1 2"}}, args({"--", "-x"})), 0,
     "21", ""},
    {"FileAfterTheLastValueNeverOpened",
     withFiles({{"a.txt", "2 1 2"}}, args({"a.txt", "nonexist"})), 0, "21", ""},
    {"MissingFile", args({"nonexist"}), 1, "", "{}: nonexist: No such file or directory\n"},
    {"MissingFileAfterPartOfTheInput", withFiles({{"a.txt", "3 1 2"}}, args({"a.txt", "nonexist"})),
     1, "", "{}: nonexist: No such file or directory\n"},
    {"DirectoryAsFile", args({"."}), 1, "", "{}: .: Is a directory\n"},
    {"FileNameWithAControlByteQuoted", args({"a\x1b[31mb"}), 1, "",
     "{}: 'a\\x1b[31mb': No such file or directory\n"},
    {"LongFileNameShownWhole", args({"a-file-name-of-more-than-32-bytes.txt"}), 1, "",
     "{}: a-file-name-of-more-than-32-bytes.txt: No such file or directory\n"},
    // Former bugs: a quoted name past 32 bytes was cut like input text.
    {"LongQuotedFileNameShownWhole", args({"a very long file name with spaces.txt"}), 1, "",
     "{}: 'a very long file name with spaces.txt': No such file or directory\n"},
    {"StdinNamedAndClosed", withStdin(Stdin::kClosed, args({"-"})), 1, "",
     "{}: read error: Bad file descriptor\n"},
    // --newline.
    {"Newline", withArgs({"--newline"}, input("3 1 2 3")), 0, "321\n", ""},
    {"NewlineAfterAnEmptyList", withArgs({"--newline"}, input("")), 0, "\n", ""},
    // --threads.
    {"Threads", withArgs({"--threads=3"}, input("5\n3 30 34 5 9\n")), 0, "9534330", ""},
    {"ThreadsAsTheNextArgument", withArgs({"--threads", "1"}, input("2 1 2")), 0, "21", ""},
    {"ThreadsZero", args({"--threads=0"}), 2, "",
     "{}: invalid argument '0' for '--threads'\nTry '{} --help' for more information.\n"},
    {"ThreadsNotANumber", args({"--threads=many"}), 2, "",
     "{}: invalid argument 'many' for '--threads'\nTry '{} --help' for more information.\n"},
    {"ThreadsAboveTheBound", args({"--threads=65"}), 2, "",
     "{}: invalid argument '65' for '--threads'\nTry '{} --help' for more information.\n"},
    // --no-count.
    {"NoCount", withArgs({"--no-count"}, input("1\n2\n3\n4\n5\n")), 0, "54321", ""},
    {"NoCountEmptyInput", withArgs({"--no-count"}, input("")), 0, "", ""},
    {"NoCountBlankInput", withArgs({"--no-count"}, input(" \n\t\n")), 0, "", ""},
    {"NoCountValueNotANumber", withArgs({"--no-count"}, input("1 x")), 1, "",
     "{}: value 2 is not an integer: 'x'\n"},
    {"NoCountValueOutOfRange", withArgs({"--no-count"}, input("1 2147483648")), 1, "",
     "{}: value 2 is outside the 32-bit range: '2147483648'\n"},
    {"NoCountAcrossFiles",
     withFiles({{"a.txt", "1 2"}, {"b.txt", "3"}}, args({"--no-count", "a.txt", "b.txt"})), 0,
     "321", ""},
    // --strict.
    {"StrictExactCount", withArgs({"--strict"}, input("3 1 2 3\n\n")), 0, "321", ""},
    {"StrictInputEndsEarly", withArgs({"--strict"}, input("3 1 2")), 1, "",
     "{}: input ends after 2 of 3 values\n"},
    {"StrictTextAfterTheLastValue", withArgs({"--strict"}, input("3 1 2 3 4")), 1, "",
     "{}: unexpected text after value 3 of 3: '4'\n"},
    {"StrictTextAfterCountZero", withArgs({"--strict"}, input("0 4")), 1, "",
     "{}: unexpected text after the count: '4'\n"},
    {"StrictReadsOnIntoLaterFiles",
     withFiles({{"a.txt", "2 1 2"}, {"b.txt", "\n x"}}, args({"--strict", "a.txt", "b.txt"})), 1,
     "", "{}: unexpected text after value 2 of 2: 'x'\n"},
    // Every list of 32-bit values is answered, whatever its keys.
    {"LoneTenDigitValue", input("1 2147483647"), 0, "2147483647", ""},
    {"SignSettlesTheOrder", input("2 -1 2000000000"), 0, "2000000000-1", ""},
    {"TenDigitAndLongPairs", input("4 2147483647 90000 2147483646 95000"), 0,
     "950009000021474836472147483646", ""},
    {"MixedSignsOfTenDigits", input("2 1123074524 -1847121708"), 0, "1123074524-1847121708", ""},
    {"NineAndTenDigitsMeet", withArgs({"--no-count"}, input("9999 100000")), 0, "9999100000", ""},
    // --reverse: the reverse order, through every kind of list.
    {"ReverseOfTheExample", withArgs({"-r"}, input("5 3 30 34 5 9")), 0, "3033459", ""},
    {"ReverseNegativesFirstFarthestFromZero", withArgs({"--reverse"}, input("3 -1 -20 7")), 0,
     "-20-17", ""},
    {"ReverseEquivalentValues", withArgs({"-r"}, input("4 1212 12 121 0")), 0, "0121121212", ""},
    {"ReverseTenDigitValues", withArgs({"-r"}, input("3 2147483647 -2147483648 1")), 0,
     "-214748364812147483647", ""},
    {"ReverseAbbreviated", withArgs({"--rev"}, input("2 1 2")), 0, "12", ""},
    {"ReverseAnyLength",
     withArgs({"-r", "--any-length"}, input("4 18446744073709551616 9 -99999999999999999999 -1")),
     0, "-99999999999999999999-1184467440737095516169", ""},
    {"ReverseWithoutACount", withArgs({"-r", "--no-count"}, input("10 2 9")), 0, "1029", ""},
    // --separator: between each two values, never before the first or after the last.
    {"Separator", withArgs({"--separator=, "}, input("3 1 2 3")), 0, "3, 2, 1", ""},
    {"SeparatorThenLineBreak", withArgs({"--separator=\\n", "--newline"}, input("3 1 2 3")), 0,
     "3\n2\n1\n", ""},
    {"SeparatorOneValueAline",
     withArgs({"--no-count", "--separator", "\\n", "--newline"}, input("1 2 3")), 0, "3\n2\n1\n",
     ""},
    {"SeparatorOfEscapes", withArgs({"--separator=\\t\\\\\\0"}, input("2 1 2")), 0,
     std::string("2\t\\\0"
                 "1",
                 5),
     ""},
    {"SeparatorAfterOneValueNone", withArgs({"--separator=,", "--newline"}, input("1 5")), 0, "5\n",
     ""},
    {"SeparatorEmptyList", withArgs({"--separator=,"}, input("0")), 0, "", ""},
    {"SeparatorEmptyText", withArgs({"--separator="}, input("3 1 2 3")), 0, "321", ""},
    {"SeparatorAnyLength",
     withArgs({"--any-length", "--separator=|"}, input("3 18446744073709551616 9 -1")), 0,
     "9|18446744073709551616|-1", ""},
    {"SeparatorAndReverse", withArgs({"-r", "--separator= "}, input("4 3 30 -5 34")), 0,
     "-5 30 3 34", ""},
    {"SeparatorUnknownEscape", args({"--separator=a\\q"}), 2, "",
     "{}: invalid argument 'a\\\\q' for '--separator'\nTry '{} --help' for more information.\n"},
    {"SeparatorEndsInABackslash", args({"--separator=\\"}), 2, "",
     "{}: invalid argument '\\\\' for '--separator'\nTry '{} --help' for more information.\n"},
    // The GNU command line.
    {"AbbreviatedOption", withArgs({"--new"}, input("2 1 2")), 0, "21\n", ""},
    {"AmbiguousAbbreviation", args({"--n"}), 2, "",
     "{}: option '--n' is ambiguous; possibilities: '--narrow' '--no-count' '--newline'\n"
     "Try '{} --help' for more information.\n"},
    {"UnknownShortOption", args({"-x"}), 2, "",
     "{}: invalid option -- 'x'\nTry '{} --help' for more information.\n"},
    {"MissingValue", args({"--threads"}), 2, "",
     "{}: option '--threads' requires an argument\nTry '{} --help' for more information.\n"},
    // Options together, in any order.
    {"AllTogether",
     withFiles({{"a.txt", "2147483647 1"}},
               withArgs({"--no-count", "--threads=2", "--newline", "a.txt", "-"},
                        input("-1 2147483646"))),
     0, "214748364721474836461-1\n", ""},
    {"AllTogetherReversedAndSeparated",
     withFiles({{"a.txt", "2147483647 1"}},
               withArgs({"--no-c", "-r", "a.txt", "--separator", ";", "-", "--newline"},
                        input("-1 2147483646"))),
     0, "-1;1;2147483646;2147483647\n", ""},
    {"OptionsAfterTheFiles",
     withFiles({{"a.txt", "2 1 2"}}, args({"a.txt", "--newline", "--strict"})), 0, "21\n", ""},
    // Faults of the surroundings.
    {"OutputDeviceFull", withStdout(Stdout::kDevFull, input("2 1 2")), 1, "",
     "{}: write error: No space left on device\n"},
    {"HelpToAFullDevice", withStdout(Stdout::kDevFull, args({"--help"})), 1, "",
     "{}: write error: No space left on device\n"},
    {"OutputClosed", withStdout(Stdout::kClosed, input("2 1 2")), 1, "",
     "{}: write error: Bad file descriptor\n"},
    {"NothingToWriteToAClosedOutput", withStdout(Stdout::kClosed, input("0")), 0, "", ""},
    {"InputADirectory", withStdin(Stdin::kDirectory, input("")), 1, "",
     "{}: read error: Is a directory\n"},
    {"InputClosed", withStdin(Stdin::kClosed, input("")), 1, "",
     "{}: read error: Bad file descriptor\n"},
    {"ReaderGoneWithSigpipeIgnored",
     ignoringSigpipe(withStdout(Stdout::kPipeWithoutReader, input("2 1 2"))), 1, "",
     "{}: write error: Broken pipe\n"},
};

class Programs : public ::testing::TestWithParam<std::tuple<Program, Case>> {};

TEST_P(Programs, Behave) {
  const auto& [program, c] = GetParam();
  expectOutcome(program, c);
}

INSTANTIATE_TEST_SUITE_P(Table, Programs,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kCommonCases)),
                         [](const ::testing::TestParamInfo<Programs::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).name;
                         });

// Where the two programs differ: which keys fit, and which pairs meet.
// With --narrow: each method's own comparisons at its own key width.
const Case kPivotcatCases[] = {
    {"TenDigitValuesThatNeverMeet", withArgs({"--narrow"}, input("3 90000 95000 900")), 0,
     "9500090090000", ""},
    {"KeyOutOfRange", withArgs({"--narrow"}, input("2 2147483647 2147483647")), 1, "",
     "{}: cannot compare 2147483647 and 2147483647: '21474836472147483647' is outside the "
     "64-bit key range (leave out --narrow)\n"},
    {"TenDigitValueAsPivot", withArgs({"--narrow"}, input("2 1000000000 5")), 1, "",
     "{}: cannot compare 1000000000 and 1000000000: '10000000001000000000' is outside the "
     "64-bit key range (leave out --narrow)\n"},
    {"LoneTenDigitValueAsPivot", withArgs({"--narrow"}, input("1 2147483647")), 1, "",
     "{}: cannot compare 2147483647 and 2147483647: '21474836472147483647' is outside the "
     "64-bit key range (leave out --narrow)\n"},
    {"TenDigitValueNeverAPivot", withArgs({"--narrow"}, input("2 5 1000000000")), 0, "51000000000",
     ""},
    {"NarrowAcceptsNineAndTenDigitsMeeting",
     withArgs({"--no-count", "--narrow"}, input("9999 100000")), 0, "9999100000", ""},
};

const Case kPaircatCases[] = {
    {"OutOfRangePairThatNeverMeets", withArgs({"--narrow"}, input("3 90000 900 95000")), 0,
     "9500090090000", ""},
    {"KeyOutOfRange", withArgs({"--narrow"}, input("3 90000 95000 900")), 1, "",
     "{}: cannot compare 90000 and 95000: '9000095000' is outside the 32-bit key range (leave "
     "out --narrow)\n"},
    {"LoneValueNeverCompared", withArgs({"--narrow"}, input("1 2147483647")), 0, "2147483647", ""},
    {"NineAndTenDigitsMeet", withArgs({"--no-count", "--narrow"}, input("9999 100000")), 1, "",
     "{}: cannot compare 9999 and 100000: '9999100000' is outside the 32-bit key range (leave "
     "out --narrow)\n"},
    {"MixedSignsOfTenDigits", withArgs({"--narrow"}, input("2 1123074524 -1847121708")), 1, "",
     "{}: cannot compare 1123074524 and -1847121708: '-18471217081123074524' is outside the "
     "32-bit key range (leave out --narrow)\n"},
};

INSTANTIATE_TEST_SUITE_P(Pivotcat, Programs,
                         ::testing::Combine(::testing::Values(kPivotcat),
                                            ::testing::ValuesIn(kPivotcatCases)),
                         [](const ::testing::TestParamInfo<Programs::ParamType>& param) {
                           return std::string(std::get<1>(param.param).name);
                         });

INSTANTIATE_TEST_SUITE_P(Paircat, Programs,
                         ::testing::Combine(::testing::Values(kPaircat),
                                            ::testing::ValuesIn(kPaircatCases)),
                         [](const ::testing::TestParamInfo<Programs::ParamType>& param) {
                           return std::string(std::get<1>(param.param).name);
                         });

class EachProgram : public ::testing::TestWithParam<Program> {};

TEST_P(EachProgram, HelpDescribesInputOutputAndExitStatus) {
  const Program& program = GetParam();
  const Outcome outcome = runProgram(program.path, args({"--help", "ignored"}));
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(
      outcome.out.rfind("Usage: " + std::string(program.name) + " [OPTION]... [FILE]...\n", 0), 0u);
  for (const char* needle :
       {"standard input", "standard output", "FILE", "Exit status:", "--version", "--narrow",
        "--reverse", "--separator", "--no-count", "--strict", "--newline"}) {
    EXPECT_NE(outcome.out.find(needle), std::string::npos) << needle;
  }
}

TEST_P(EachProgram, ReaderGoneWithDefaultSigpipeEndsQuietly) {
  Launch launch = input("3 1 2 3");
  launch.stdoutMode = Launch::Stdout::kPipeWithoutReader;
  const Outcome outcome = runProgram(GetParam().path, launch);
  EXPECT_EQ(outcome.signal, SIGPIPE);
  EXPECT_EQ(outcome.err, "");
}

TEST_P(EachProgram, ReportsAListThatMemoryCannotHold) {
#ifdef CATORDER_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  Launch launch = input("1000000000\n1 2");
  launch.addressSpaceLimitMiB = 512;
  const Outcome outcome = runProgram(GetParam().path, launch);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            std::string(GetParam().name) + ": not enough memory for a list of 1000000000 values\n");
}

INSTANTIATE_TEST_SUITE_P(All, EachProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& param) {
                           return std::string(param.param.name);
                         });

std::string countedInput(const std::vector<std::int32_t>& values) {
  std::string text = std::to_string(values.size()) + "\n";
  for (const std::int32_t value : values) text += std::to_string(value) + " ";
  return text;
}

// Ten million nine-digit values under an address-space limit (ulimit -v). With too little for
// the sort, every mode that reads the list and sorts it says the same; with what one thread
// needs (about 85 MB), any number of threads gets by: a thread's stack, and the memory the
// threads' work takes, never crowd out what one thread would have had. The passes from text
// to buckets, on threads and on one, hold 4 bytes a value and no list of them, so they get by
// with less.
struct LimitCase {
  const char* name;
  std::vector<std::string> args;
  long limitMiB;
  std::string err;  // empty: the run writes the text of --threads=1 without a limit
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t kLimitValues = 10'000'000;
const std::string kNotEnoughForTheList =
    "pivotcat: not enough memory for a list of 10000000 values\n";

const LimitCase kLimitCases[] = {
    {"OneThread", {"--threads=1"}, 100, ""},
    {"TwoThreads", {"--threads=2"}, 100, ""},
    {"DefaultThreads", {}, 100, ""},
    {"SixtyFourThreads", {"--threads=64"}, 100, ""},
    {"NoCountDefaultThreads", {"--no-count"}, 100, ""},
    {"NoCountSixtyFourThreads", {"--no-count", "--threads=64"}, 100, ""},
    // Room for the list, not for the sort's scratch, or for a list of any length (--narrow
    // keeps the threads off the one pass); on one thread, not for its pass's buckets either.
    {"SortWithoutMemoryOnOneThread", {"--threads=1"}, 48, kNotEnoughForTheList},
    {"SortWithoutMemoryOnThreads", {"--narrow"}, 64, kNotEnoughForTheList},
    {"NoCountWithoutMemory",
     {"--no-count", "--narrow"},
     64,
     "pivotcat: not enough memory for a list of 10000001 values\n"},
    {"OnePassInLessMemory", {}, 64, ""},
    {"OneThreadPassInLessMemory", {"--threads=1"}, 64, ""},
    {"OnePassWithoutACountInLessMemory", {"--no-count"}, 64, ""},
    {"AnyLengthWithoutMemory", {"--any-length"}, 100, kNotEnoughForTheList},
};

class UnderAnAddressSpaceLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(UnderAnAddressSpaceLimit, TakesWhatOneThreadTakes) {
#ifdef CATORDER_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  const LimitCase& c = GetParam();
  std::mt19937 random(23);
  Launch launch = withArgs(
      c.args,
      input(countedInput(testing::randomValues(random, kLimitValues, 100000000, 999999999))));
  launch.addressSpaceLimitMiB = c.limitMiB;
  const Outcome outcome = runProgram(kPivotcat.path, launch);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.err, c.err);
  if (c.err.empty()) {
    EXPECT_EQ(outcome.exitStatus, 0);
    launch.args.push_back("--threads=1");
    launch.addressSpaceLimitMiB.reset();
    const Outcome alone = runProgram(kPivotcat.path, launch);
    ASSERT_EQ(alone.exitStatus, 0);
    EXPECT_TRUE(outcome.out == alone.out);
  } else {
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UnderAnAddressSpaceLimit, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(BothPrograms, WriteIdenticalBytesForOneInput) {
  std::mt19937 random(6);
  const std::string text = countedInput(testing::randomValues(random, 3000, -99999, 9999));
  const Outcome pivotcat = runProgram(kPivotcat.path, input(text));
  const Outcome paircat = runProgram(kPaircat.path, input(text));
  EXPECT_EQ(pivotcat.exitStatus, 0);
  EXPECT_EQ(paircat.exitStatus, 0);
  EXPECT_FALSE(pivotcat.out.empty());
  EXPECT_TRUE(pivotcat.out == paircat.out);
}

// A list long enough for the threads to sort and write it: every thread count writes the bytes
// that one thread writes, with the line break too. (paircat shares the writer; its sort stays on
// one thread, and a list this long would take it minutes.)
TEST(Pivotcat, WritesTheSameBytesOnAnyNumberOfThreads) {
  std::mt19937 random(17);
  // Past where reading and writing take the threads too.
  const std::size_t count = std::max(kMinParallelReadValues, kMinParallelWriteValues) + 100000;
  std::string text = std::to_string(count);
  for (const std::int32_t value : testing::randomValues(random, count, -999999999, 999999999))
    text += " " + std::to_string(value);
  const Outcome expected =
      runProgram(kPivotcat.path, withArgs({"--threads=1", "--newline"}, input(text)));
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  ASSERT_EQ(expected.out.size(), text.size() - std::to_string(count).size() - count + 1);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--threads=2", "--newline"},
        {"--threads=7", "--newline"},
        {"--newline"}}) {
    const Outcome outcome = runProgram(kPivotcat.path, withArgs(arguments, input(text)));
    EXPECT_EQ(outcome.exitStatus, 0) << arguments.front();
    EXPECT_EQ(outcome.err, "") << arguments.front();
    EXPECT_TRUE(outcome.out == expected.out) << arguments.front();
  }
}

// The reverse order and a separator on the threaded paths too (reading, sorting and writing),
// against the plain reference.
TEST(Pivotcat, ReverseAndSeparatorOnAnyNumberOfThreads) {
  std::mt19937 random(19);
  const std::size_t count = std::max(kMinParallelReadValues, kMinParallelWriteValues) + 1000;
  const std::vector<std::int32_t> values =
      testing::randomValues(random, count, -2147483647, 2147483647);
  const std::string expected =
      testing::arrangedByStrings(values, {.reverse = true, .separator = ", "}) + "\n";
  const std::string text = countedInput(values);
  for (const char* threads : {"--threads=1", "--threads=3", "--threads=8"}) {
    const Outcome outcome = runProgram(
        kPivotcat.path, withArgs({"-r", "--separator=, ", "--newline", threads}, input(text)));
    EXPECT_EQ(outcome.exitStatus, 0) << threads;
    EXPECT_EQ(outcome.err, "") << threads;
    EXPECT_TRUE(outcome.out == expected) << threads;
  }
}

// paircat's passes on threads: every thread count writes the bytes of one thread, and with
// --narrow ends with the same message, on lists long enough for the threads to take.
TEST(Paircat, WritesTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(29);
  std::vector<std::int32_t> rejected = testing::randomValues(random, 3000, -999, 8);
  rejected[1500] = 90000;
  rejected[2900] = 95000;
  for (const auto& [arguments, values] :
       {std::pair{std::vector<std::string>{}, testing::randomValues(random, 4000, -9999, 9999)},
        {std::vector<std::string>{"-r"},
         testing::randomValues(random, 3000, -2147483647, 2147483647)},
        {std::vector<std::string>{"--narrow"}, rejected}}) {
    const std::string text = countedInput(values);
    std::vector<std::string> one = arguments;
    one.emplace_back("--threads=1");
    const Outcome expected = runProgram(kPaircat.path, withArgs(one, input(text)));
    ASSERT_EQ(expected.exitStatus, values == rejected ? 1 : 0) << expected.err;
    for (const char* threads : {"--threads=2", "--threads=6"}) {
      std::vector<std::string> many = arguments;
      many.emplace_back(threads);
      const Outcome outcome = runProgram(kPaircat.path, withArgs(many, input(text)));
      EXPECT_EQ(outcome.exitStatus, expected.exitStatus) << threads;
      EXPECT_EQ(outcome.err, expected.err) << threads;
      EXPECT_TRUE(outcome.out == expected.out) << threads;
    }
  }
}

// --any-length on a list long enough for the threads: the same bytes and errors as one thread,
// in both directions and with a separator.
TEST(Pivotcat, AnyLengthOnThreadsAsOnOne) {
  std::mt19937 random(11);
  std::string values;
  std::size_t count = 0;
  for (std::size_t i = 0; i < 300'000; ++i) {
    if (random() % 10 == 0) values += '-';
    for (std::size_t d = 1 + random() % 40; d > 0; --d)
      values += static_cast<char>('0' + random() % 10);
    // Some values that are equivalent, whose order a separator shows.
    if (i % 50 == 0) values += i % 100 == 0 ? " 12 1212 121212" : " 9 99";
    count += i % 50 != 0 ? 1U : i % 100 == 0 ? 4U : 3U;
    values += i % 10 == 9 ? '\n' : ' ';
  }
  const std::string input = std::to_string(count) + "\n" + values;
  const std::string broken =
      input.substr(0, input.size() / 2) + " 12x " + input.substr(input.size() / 2);
  const std::vector<std::vector<std::string>> argsOf = {
      {}, {"-r"}, {"--separator=,", "--newline"}, {"-r", "--separator= "}, {"--strict"}};
  for (const std::string* text : {&input, &broken}) {
    for (const std::vector<std::string>& args : argsOf) {
      Launch launch;
      launch.input = *text;
      launch.args = args;
      launch.args.push_back("--any-length");
      launch.args.push_back("--threads=1");
      const Outcome one = runProgram(kPivotcat.path, launch);
      launch.args.back() = "--threads=6";
      const Outcome many = runProgram(kPivotcat.path, launch);
      EXPECT_EQ(many.exitStatus, one.exitStatus);
      EXPECT_EQ(many.err, one.err);
      EXPECT_TRUE(many.out == one.out) << args.size() << " arguments";
      EXPECT_GT(one.out.size() + one.err.size(), 0U);
    }
  }
}

// Through pipes: the input fed in pieces with pauses, and the output written into a pipe that is
// read slowly. Long enough for the threads to read it (which read a pipe ahead) and to write it
// (a pipe's worth a write), with and without a count, of any length, and on one thread: each as
// from and into files. A read error after it is reported as one thread reports it.
TEST(Pivotcat, ReadsAndWritesPipesAsFiles) {
  std::mt19937 random(23);
  const std::size_t count = kMinParallelReadValues + 100000;
  std::string values;
  for (const std::int32_t value : testing::randomValues(random, count, -9, 9))
    values += std::to_string(value) + (value % 4 == 0 ? "\n" : " ");
  const std::string counted = std::to_string(count) + "\n" + values;
  const std::pair<std::vector<std::string>, const std::string*> runs[] = {
      {{}, &counted},
      {{"--threads=1"}, &counted},
      {{"--no-count", "--newline"}, &values},
      {{"--any-length", "--strict"}, &counted},
  };
  for (const auto& [arguments, text] : runs) {
    const std::string name = arguments.empty() ? "default" : arguments.front();
    const Outcome expected = runProgram(kPivotcat.path, withArgs(arguments, input(*text)));
    ASSERT_EQ(expected.exitStatus, 0) << name << ": " << expected.err;
    const Outcome piped = runProgram(
        kPivotcat.path, withStdout(Stdout::kSlowPipe,
                                   withStdin(Stdin::kPieces, withArgs(arguments, input(*text)))));
    EXPECT_EQ(piped.exitStatus, 0) << name;
    EXPECT_EQ(piped.err, "") << name;
    EXPECT_TRUE(piped.out == expected.out) << name;
  }
  const std::string unfinished = std::to_string(count + 1) + "\n" + values;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--threads=1"}, {"--any-length"}}) {
    const Outcome outcome = runProgram(
        kPivotcat.path, withArgs(arguments, withStdin(Stdin::kResetSocket, input(unfinished))));
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_EQ(outcome.err, "pivotcat: read error: Connection reset by peer\n")
        << (arguments.empty() ? "default" : arguments.front());
  }
}

// A list that the threads take in one pass from a pipe: values of up to nine digits of either
// sign, fed in pieces, written as one thread writes them, also from a non-blocking pipe; a read
// error in its last window, and a count that the input does not reach, reported as one thread
// reports them.
TEST(Pivotcat, ArrangesAWideListFromAPipeInOnePass) {
  std::mt19937 random(29);
  const std::size_t count = (std::size_t{1} << 19) + 30000;
  std::string values;
  for (const std::int32_t value : testing::randomValues(random, count, -999999999, 999999999))
    values += std::to_string(value) + (value % 4 == 0 ? "\n" : " ");
  const std::string counted = std::to_string(count) + "\n" + values;
  const Outcome expected = runProgram(kPivotcat.path, withArgs({"--threads=1"}, input(counted)));
  ASSERT_EQ(expected.exitStatus, 0) << expected.err;
  for (const bool unblocked : {false, true}) {
    Launch launch = withStdin(Stdin::kPieces, input(counted));
    launch.nonBlocking = unblocked;
    const Outcome piped = runProgram(kPivotcat.path, launch);
    EXPECT_EQ(piped.exitStatus, 0) << unblocked;
    EXPECT_EQ(piped.err, "") << unblocked;
    EXPECT_TRUE(piped.out == expected.out) << unblocked;
  }
  const std::string unfinished = std::to_string(count + 1) + "\n" + values;
  const Outcome reset =
      runProgram(kPivotcat.path, withStdin(Stdin::kResetSocket, input(unfinished)));
  EXPECT_EQ(reset.exitStatus, 1);
  EXPECT_EQ(reset.err, "pivotcat: read error: Connection reset by peer\n");
  const Outcome ended = runProgram(
      kPivotcat.path, withArgs({"--strict"}, withStdin(Stdin::kPieces, input(unfinished))));
  EXPECT_EQ(ended.exitStatus, 1);
  EXPECT_EQ(ended.err, "pivotcat: input ends after " + std::to_string(count) + " of " +
                           std::to_string(count + 1) + " values\n");
}

// A file long enough for the threads to take it in one pass (9 MB), written into a pipe as into a
// file: on the default threads, on two (one writing thread, which the reader waits for), reversed
// with a separator long enough that a part's text overfills its buffer, and with a line break.
TEST(Pivotcat, WritesAFileInOnePassIntoAPipeAsIntoAFile) {
  std::mt19937 random(31);
  const std::size_t count = 900000;
  std::string text = std::to_string(count) + "\n";
  for (const std::int32_t value : testing::randomValues(random, count, -999999999, 999999999))
    text += std::to_string(value) + (value % 4 == 0 ? "\n" : " ");
  const std::vector<std::string> runs[] = {
      {}, {"--threads=2"}, {"-r", "--separator=, and then "}, {"--threads=3", "--newline"}};
  for (const std::vector<std::string>& arguments : runs) {
    const std::string name = arguments.empty() ? "default" : arguments.front();
    const Outcome expected = runProgram(kPivotcat.path, withArgs(arguments, input(text)));
    ASSERT_EQ(expected.exitStatus, 0) << name << ": " << expected.err;
    const Outcome piped =
        runProgram(kPivotcat.path, withStdout(Stdout::kPipe, withArgs(arguments, input(text))));
    EXPECT_EQ(piped.exitStatus, 0) << name;
    EXPECT_EQ(piped.err, "") << name;
    EXPECT_TRUE(piped.out == expected.out)
        << name << ": " << piped.out.size() << " bytes, not " << expected.out.size();
  }
}

TEST(Pivotcat, CraftedDeepInputRunsUnderASmallStack) {
  // Every partition of this input splits off a single value. The ten-digit value at the end keeps
  // the depth guard out, so the partitions go all the way down; sorting the larger part by
  // recursion would need one stack frame per value.
  std::vector<std::int32_t> bestFirst;
  for (std::int32_t value = 99999999; bestFirst.size() < 20000; value -= 3) {
    bestFirst.push_back(value);
  }
  bestFirst.push_back(1000000000);
  Launch launch = input(countedInput(testing::craftedDeepInput(bestFirst)));
  launch.stackLimitKiB = 256;
  const Outcome outcome = runProgram(kPivotcat.path, launch);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.out == testing::joinedText(bestFirst));
}

// Bounded time on a crafted input: every partition splits off one value, and the ten-digit
// value that belongs last keeps the list on the partition sort. Past the depth limit the rest is
// finished with the wide comparison, so this takes some tens of milliseconds instead of minutes.
TEST(Pivotcat, CraftedInputWithATenDigitValueIsArrangedInBoundedTime) {
  std::vector<std::int32_t> bestFirst;
  for (std::int32_t value = 99999999; bestFirst.size() < 60000; value -= 7) {
    bestFirst.push_back(value);
  }
  bestFirst.push_back(1000000000);
  const Outcome outcome =
      runProgram(kPivotcat.path, input(countedInput(testing::craftedDeepInput(bestFirst))));
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(outcome.out == testing::joinedText(bestFirst));
}

// --any-length: values of any number of digits, in both programs.
const std::string kTooLong(1000001, '7');

const Case kAnyLengthCases[] = {
    {"AnyLengthExample",
     withArgs({"--any-length"}, input("3 18446744073709551616 9 -99999999999999999999")), 0,
     "918446744073709551616-99999999999999999999", ""},
    {"AnyLengthDropsLeadingZeros", withArgs({"--any-length"}, input("4 007 -0 +12 -000")), 0,
     "71200", ""},
    {"AnyLengthMissingValuesAreZero", withArgs({"--any-length"}, input("3 1 2")), 0, "210", ""},
    {"AnyLengthEquivalentFamily",
     withArgs({"--any-length"}, input("4 121 12 1212 121212121212121212121212")), 0,
     "121212121212121212121212121212"
     "121",
     ""},
    {"AnyLengthNegativesByValue",
     withArgs({"--any-length"}, input("4 -100000000000000000000 -99999999999999999999 0 -1")), 0,
     "0-1-99999999999999999999-100000000000000000000", ""},
    {"AnyLengthInTinyPieces",
     withStdin(Stdin::kTrickle,
               withArgs({"--any-length"}, input("3 18446744073709551616 9 -99999999999999999999"))),
     0, "918446744073709551616-99999999999999999999", ""},
    {"AnyLengthWithEveryOption",
     withFiles({{"a.txt", "18446744073709551616 -1"}},
               withArgs({"--any-length", "--no-count", "--newline", "a.txt", "-"},
                        input("99999999999999999999 0"))),
     0, "99999999999999999999184467440737095516160-1\n", ""},
    {"AnyLengthStrictTextAfter", withArgs({"--any-length", "--strict"}, input("2 1 2 3")), 1, "",
     "{}: unexpected text after value 2 of 2: '3'\n"},
    {"AnyLengthStrictEndsEarly",
     withArgs({"--strict", "--any-length"}, input("3 18446744073709551616 1")), 1, "",
     "{}: input ends after 2 of 3 values\n"},
    {"AnyLengthNoCountNamesThePosition", withArgs({"--any-length", "--no-count"}, input("1 x")), 1,
     "", "{}: value 2 is not an integer: 'x'\n"},
    {"AnyLengthLetterAfterDigits", withArgs({"--any-length"}, input("2 12a")), 1, "",
     "{}: value 2 of 2 is not an integer: 'a'\n"},
    {"AnyLengthLoneSign", withArgs({"--any-length"}, input("2 5 -")), 1, "",
     "{}: value 2 of 2 is not an integer: '-'\n"},
    {"AnyLengthDoubleSign", withArgs({"--any-length"}, input("1 --5")), 1, "",
     "{}: value 1 of 1 is not an integer: '--5'\n"},
    {"AnyLengthTooManyDigits", withArgs({"--any-length"}, input("2 1 " + kTooLong)), 1, "",
     "{}: value 2 of 2 has more than 1000000 digits\n"},
    {"AnyLengthCountAboveMaximum", withArgs({"--any-length"}, input("1073741824")), 1, "",
     "{}: count is above the maximum of 1073741823: '1073741824'\n"},
    {"AnyLengthFileMissing", args({"--any-length", "nonexist"}), 1, "",
     "{}: nonexist: No such file or directory\n"},
    {"AnyLengthOutputDeviceFull",
     withStdout(Stdout::kDevFull, withArgs({"--any-length"}, input("1 18446744073709551616"))), 1,
     "", "{}: write error: No space left on device\n"},
};

INSTANTIATE_TEST_SUITE_P(AnyLength, Programs,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kAnyLengthCases)),
                         [](const ::testing::TestParamInfo<Programs::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).name;
                         });

TEST_P(EachProgram, AnyLengthReportsAListThatMemoryCannotHold) {
#ifdef CATORDER_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
  Launch launch = withArgs({"--any-length"}, input("1000000000\n1 2"));
  launch.addressSpaceLimitMiB = 512;
  const Outcome outcome = runProgram(GetParam().path, launch);
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            std::string(GetParam().name) + ": not enough memory for a list of 1000000000 values\n");
}

TEST_P(EachProgram, AnyLengthWritesWhatTheDefaultWritesFor32BitValues) {
  std::mt19937 random(8);
  const std::string text = countedInput(testing::randomValues(random, 2000, -999999999, 99999));
  const Outcome plain = runProgram(GetParam().path, input(text));
  const Outcome anyLength = runProgram(GetParam().path, withArgs({"--any-length"}, input(text)));
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(anyLength.exitStatus, 0);
  EXPECT_FALSE(plain.out.empty());
  EXPECT_TRUE(anyLength.out == plain.out);
}

TEST(BothPrograms, AnyLengthWriteTheReferenceTextForLongLists) {
  // Stems repeated, with tails and signs: shared prefixes and equivalent families (12, 1212).
  const std::vector<std::string> stems = {"12", "121", "9", "98", "0", "1", "34", "3"};
  std::mt19937 random(9);
  std::uniform_int_distribution<std::size_t> stem(0, stems.size() - 1);
  std::uniform_int_distribution<int> repeats(1, 30);
  std::uniform_int_distribution<int> digit(0, 9);
  std::vector<std::string> texts;
  std::string text = "1500\n";
  for (int i = 0; i < 1500; ++i) {
    std::string digits;
    const std::string& base = stems[stem(random)];
    for (int r = repeats(random); r > 0; --r) digits += base;
    if (i % 3 == 0) digits += static_cast<char>('0' + digit(random));
    const std::size_t first = digits.find_first_not_of('0');
    const std::string canonical = first == std::string::npos ? "0" : digits.substr(first);
    const bool negative = i % 9 == 0;
    text += (negative ? "-00" : "00") + digits + " ";
    texts.push_back((negative && canonical != "0" ? "-" : "") + canonical);
  }
  const Outcome pivotcat = runProgram(kPivotcat.path, withArgs({"--any-length"}, input(text)));
  const Outcome paircat = runProgram(kPaircat.path, withArgs({"--any-length"}, input(text)));
  EXPECT_EQ(pivotcat.exitStatus, 0);
  EXPECT_EQ(paircat.exitStatus, 0);
  EXPECT_TRUE(pivotcat.out == testing::arrangedLongByStrings(texts));
  EXPECT_TRUE(paircat.out == pivotcat.out);
}

// Former bugs: inputs that once crashed or misbehaved, run as a user would.

// One bucket of values that share their keys' top bits all the way down nests the radix sort's
// bucket sorting; its per-level buffers once lived on the stack and overflowed a small one.
TEST(FormerBugs, NestedBucketsRunUnderASmallStackOnAnyNumberOfThreads) {
  std::vector<std::int32_t> values = {9, -2147483648};
  for (int i = 0; i < 25; ++i) values.push_back(1212111212);
  for (const std::int32_t value :
       {1210, 1212067232, 1212109838, 1212111170, 1212111211, 121211, 12121112}) {
    values.push_back(value);
  }
  for (std::int32_t value = -131038; value <= -1; ++value) values.push_back(value);
  ASSERT_EQ(values.size(), 131072U);
  const std::string expected = testing::arrangedByStrings(values);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--threads=1"}, {"--threads=2"}, {}, {"--threads=64"}}) {
    Launch launch = withArgs(arguments, input(countedInput(values)));
    launch.stackLimitKiB = 256;
    const Outcome outcome = runProgram(kPivotcat.path, launch);
    const std::string threads = arguments.empty() ? "default" : arguments.front();
    EXPECT_EQ(outcome.signal, 0) << threads;
    EXPECT_EQ(outcome.exitStatus, 0) << threads;
    EXPECT_EQ(outcome.err, "") << threads;
    EXPECT_TRUE(outcome.out == expected) << threads;
  }
}

// The same exit status, output and message on several thread counts as on one, for text as
// standard input and as a FILE operand.
void expectSameOnThreadsAsOnOne(const std::string& text, const std::vector<std::string>& options) {
  std::vector<std::string> oneThread = options;
  oneThread.emplace_back("--threads=1");
  const Outcome one = runProgram(kPivotcat.path, withArgs(oneThread, input(text)));
  for (const char* threads : {"--threads=2", "--threads=64"}) {
    for (const bool named : {false, true}) {
      std::vector<std::string> arguments = options;
      arguments.emplace_back(threads);
      if (named) arguments.emplace_back("list.txt");
      const Outcome outcome =
          named
              ? runProgram(kPivotcat.path, withFiles({{"list.txt", text}}, withArgs(arguments, {})))
              : runProgram(kPivotcat.path, withArgs(arguments, input(text)));
      const std::string what = std::string(threads) + (named ? " named" : "") +
                               (options.empty() ? "" : " " + options.front());
      EXPECT_EQ(outcome.exitStatus, one.exitStatus) << what;
      EXPECT_EQ(outcome.err, one.err) << what;
      EXPECT_TRUE(outcome.out == one.out) << what;
    }
  }
}

// A regular file long enough to be read in ranges, one a thread, as a FILE operand and as standard
// input, with and without a line break at its end, with a bad item in its middle, and a count
// that the values do not match: the bytes and the message of one thread, in both directions, with
// a separator, and with the options that take the list another way (the one pass from text to
// buckets, or reading into a list and sorting it).
TEST(Pivotcat, ReadsARegularFileInRangesAsOneThreadDoes) {
  std::mt19937 random(23);
  const std::vector<std::int32_t> values =
      testing::randomValues(random, std::size_t{1} << 21, -2147483647, 2147483647);
  const std::string list = countedInput(values);
  std::string bad = list;
  bad.insert(bad.size() / 2 + bad.substr(bad.size() / 2).find(' ') + 1, "1x ");
  const std::string expected = testing::arrangedByStrings(values);
  for (const auto& [text, plain] :
       std::vector<std::pair<std::string, bool>>{{list, true},
                                                 {list + "\n", true},
                                                 {list.substr(0, list.size() - 1), true},
                                                 {bad, false}}) {
    const Outcome one = runProgram(kPivotcat.path, withArgs({"--threads=1"}, input(text)));
    EXPECT_EQ(one.exitStatus, plain ? 0 : 1);
    if (plain) {
      EXPECT_TRUE(one.out == expected);
    }
    expectSameOnThreadsAsOnOne(text, {});
  }
  const std::string longer = "2097153" + list.substr(list.find('\n'));
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-r", "--separator=, ", "--newline"},
        {"--strict"},
        {"--no-count"},
        {"--narrow"}}) {
    expectSameOnThreadsAsOnOne(list, options);
  }
  expectSameOnThreadsAsOnOne(longer, {});
  expectSameOnThreadsAsOnOne(list + " 5", {"--strict"});
}

// A count that promises a billion values, and a first value that is not one: the threads once
// mapped the whole list before reading a value, for seconds and gigabytes.
TEST(FormerBugs, ALongCountTakesMemoryOnlyAsValuesArrive) {
  for (const char* threads : {"--threads=1", "--threads=2", "--threads=8"}) {
    for (const std::size_t values : {std::size_t{0}, std::size_t{3000000}}) {
      std::string text = "1073741823 ";
      for (std::size_t i = 0; i < values; ++i) text += "1 ";
      const Outcome outcome = runProgram(kPivotcat.path, withArgs({threads}, input(text + "x")));
      EXPECT_EQ(outcome.exitStatus, 1) << threads;
      EXPECT_EQ(outcome.err, "pivotcat: value " + std::to_string(values + 1) +
                                 " of 1073741823 is not an integer: 'x'\n")
          << threads;
#if !defined(CATORDER_SANITIZE) && !defined(CATORDER_TSAN)
      // The values read so far and the buffers: far from the 4 GiB of the whole count (the
      // sanitizers' shadow memory would add its own).
      EXPECT_LT(outcome.maxResidentKiB, 128 * 1024) << threads << " " << values;
#endif
    }
  }
}

// A seekable standard input is left just after the list's last value, as head leaves it, so
// that the next reader gets the rest; the threads once left it wherever they had read to.
TEST(FormerBugs, StandardInputIsLeftJustAfterTheListOnAnyNumberOfThreads) {
  std::string list = std::to_string(kMinParallelReadValues);
  for (std::size_t i = 0; i < kMinParallelReadValues; ++i) list += "\n1";
  std::string rest = "\n2 3 4\n";
  for (int i = 0; i < 2500000; ++i) rest += "5 ";
  // Values over all the keys, which take the one pass from text to buckets.
  std::mt19937 random(29);
  const std::string wide =
      countedInput(testing::randomValues(random, kMinParallelReadValues, -2147483647, 2147483647));
  const std::string wideList = wide.substr(0, wide.size() - 1);
  std::string longList = std::to_string(kMinParallelLongReadValues);
  for (std::size_t i = 0; i < kMinParallelLongReadValues; ++i) {
    longList += ' ';
    longList += std::string(1 + i % 30, static_cast<char>('1' + i % 9));
  }
  // Long enough that the threads read a file's parts at once, as they do past some MiB.
  std::string strictLongList = std::to_string(2 * kMinParallelLongReadValues);
  for (std::size_t i = 0; i < 2 * kMinParallelLongReadValues; ++i) {
    strictLongList += ' ';
    strictLongList += std::string(20 + i % 21, static_cast<char>('1' + i % 9));
  }
  strictLongList += "\n";
  // Values within a narrow span, which take the count of each value from text.
  const std::string narrow =
      countedInput(testing::randomValues(random, kMinParallelReadValues, 0, 9999));
  const std::string narrowList = narrow.substr(0, narrow.size() - 1);
  // Values in written order already, over a wide span, which one thread writes as they stand.
  std::vector<std::int32_t> descending(kMinParallelReadValues);
  for (std::size_t i = 0; i < descending.size(); ++i) {
    descending[i] = 999999999 - static_cast<std::int32_t>(100 * i);
  }
  const std::string inOrder = countedInput(descending);
  const std::string inOrderList = inOrder.substr(0, inOrder.size() - 1);
  const struct {
    std::vector<std::string> args;
    std::string text;
    long long offset;
  } cases[] = {
      {{}, list + rest, static_cast<long long>(list.size())},
      {{}, wideList + "\n  \n\t", static_cast<long long>(wideList.size())},
      {{"--strict"}, wide, static_cast<long long>(wide.size())},
      {{}, narrowList + "\n  \n\t", static_cast<long long>(narrowList.size())},
      {{"--strict"}, narrow, static_cast<long long>(narrow.size())},
      {{}, inOrderList + "\n  \n\t", static_cast<long long>(inOrderList.size())},
      {{"--strict"}, inOrder, static_cast<long long>(inOrder.size())},
      {{}, "3 1 2 3 4 5", 7},
      {{}, "0 1", 1},
      {{}, "3 1 2", 5},
      {{"--strict"}, "3 1 2 3 \n", 9},
      {{"--no-count"}, "1 2 3 ", 6},
      {{"a.txt", "-"}, "2 3 4", 1},
      {{"-", "a.txt"}, "2 3 4", 5},
      // The same with values of any length, read on threads from 2^18 values on.
      {{"--any-length"}, list + rest, static_cast<long long>(list.size())},
      {{"--any-length"}, longList + rest, static_cast<long long>(longList.size())},
      {{"--any-length", "--strict"}, wide, static_cast<long long>(wide.size())},
      {{"--any-length", "--strict"}, strictLongList, static_cast<long long>(strictLongList.size())},
      {{"--any-length"}, "3 1 2 3 4 5", 7},
      {{"--any-length"}, "3 1 2", 5},
      {{"--any-length", "--no-count"}, "1 2 3 ", 6},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"--threads=1", "--threads=2", "--threads=8"}) {
      std::vector<std::string> arguments = c.args;
      arguments.emplace_back(threads);
      const Outcome outcome = runProgram(
          kPivotcat.path, withFiles({{"a.txt", "2 1"}}, withArgs(arguments, input(c.text))));
      EXPECT_EQ(outcome.exitStatus, 0) << outcome.err;
      EXPECT_EQ(outcome.stdinOffset, c.offset) << c.text.substr(0, 12) << " " << threads;
    }
  }
}

// A run that fails leaves a seekable standard input where it found it: the threads read
// further ahead than one thread before they meet the bad item, and once left it further on.
TEST(FormerBugs, AFailedRunGivesStandardInputBackOnAnyNumberOfThreads) {
  std::string list = std::to_string(kMinParallelReadValues);
  for (std::size_t i = 0; i < kMinParallelReadValues; ++i) list += i == 1000 ? " x" : " 7";
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{}, "3 1 x 3 4 5"},       {{}, list + " 2 3"},
      {{"--strict"}, "2 1 2 3"}, {{"--any-length"}, list + " 2 3"},
      {{"a.txt", "-"}, "x 4 5"},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"--threads=1", "--threads=2", "--threads=8"}) {
      std::vector<std::string> arguments = c.args;
      arguments.emplace_back(threads);
      const Outcome outcome = runProgram(
          kPivotcat.path, withFiles({{"a.txt", "2 1"}}, withArgs(arguments, input(c.text))));
      EXPECT_EQ(outcome.exitStatus, 1) << c.text.substr(0, 12) << " " << threads;
      EXPECT_EQ(outcome.stdinOffset, 0) << c.text.substr(0, 12) << " " << threads;
    }
  }
}

}  // namespace
}  // namespace catorder
