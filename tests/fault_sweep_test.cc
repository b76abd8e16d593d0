// Every fault of the surroundings, one at a time: the shim tests/fault_shim.cc, preloaded into
// the programs, makes the k-th allocation, read, write, open, poll or thread start of a run
// fail, for every k from 1 until a run makes fewer such calls than k (past the ends of the
// long list's hundreds of calls, every call 5/4 past the last: see nextCall). Each run must end in
// one of two ways: exit 0 with exactly the bytes of a run without faults (an EINTR or EAGAIN
// retried, a thread that could not start done without), or exit 1 with one line "PROG: ..." on
// standard error and on standard output the start of those bytes, none at all when the fault
// came before the first write. Never a signal (a crash, std::terminate, a hang ended by the
// time limit), a second line, or a wrong text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/arrangement.h"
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

// A list long enough that each step goes onto threads: read (from 2^21 values), sorted by the
// order keys (the values span too wide a range for the counting sort) and written (9 digits a
// value are far more than 4 MiB a thread). Made once, in a file that every run reads.
constexpr std::size_t kThreadedCount = 4'000'000;

class ThreadedListFile {
 public:
  ThreadedListFile() {
    path_ = ::testing::TempDir() + "fault_sweep_" + std::to_string(getpid()) + ".txt";
    std::mt19937 random(41);
    std::string text = std::to_string(kThreadedCount) + "\n";
    for (const std::int32_t value :
         testing::randomValues(random, kThreadedCount, -999999999, 999999999)) {
      text += std::to_string(value);
      text += ' ';
    }
    std::ofstream(path_, std::ios::binary) << text;
  }
  ThreadedListFile(const ThreadedListFile&) = delete;
  ThreadedListFile& operator=(const ThreadedListFile&) = delete;
  ~ThreadedListFile() { std::remove(path_.c_str()); }

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& threadedListPath() {
  static const ThreadedListFile file;
  return file.path();
}

std::string randomCountedList(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text = std::to_string(count) + "\n";
  for (const std::int32_t value : testing::randomValues(random, count, -999999999, 999999999))
    text += std::to_string(value) + " ";
  return text;
}

struct SweepCase {
  const char* name;
  Program program;
  Launch launch;
  // A long run, whose calls of one kind may run into the hundreds: every call near either end
  // is failed, and in between the step grows by a quarter each time (see nextCall).
  bool stepped = false;
  // Makes the standard input, for a list too long to make whenever the tests are listed.
  std::string (*makeInput)() = nullptr;
  // The long list's file is the last FILE operand.
  bool readsTheLongList = false;
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

Launch launchOf(std::vector<std::string> args, std::string input,
                std::vector<std::pair<std::string, std::string>> files = {}) {
  Launch launch;
  launch.args = std::move(args);
  launch.input = std::move(input);
  launch.files = std::move(files);
  return launch;
}

const std::vector<std::pair<std::string, std::string>> kTwoFiles = {{"a.txt", "3 30 34\n-7 12"},
                                                                    {"b.txt", "121 5 9 -1 0"}};

// A list sorted on threads (from 2^17 values) but read by one thread while others map its memory
// (below 2^21 values), and written by one (less than 8 MiB of text).
std::string mappedAheadList() { return randomCountedList(300'000, 43); }

// A list of values below 10^4, long enough that its file is counted by threads straight from the
// text and written from the counts by threads (from 2^21 values and 8 MiB).
std::string narrowSpanList() {
  constexpr std::size_t kCount = 2'200'000;
  std::mt19937 random(47);
  std::string text = std::to_string(kCount) + "\n";
  for (const std::int32_t value : testing::randomValues(random, kCount, 0, 9999)) {
    text += std::to_string(value) + " ";
  }
  return text;
}

// A list of nine-digit values that a pipe brings, long enough for the threads to take it in one
// pass (from 2^19 values).
std::string pipedList() { return randomCountedList(600'000, 53); }

Launch piped(Launch launch) {
  launch.stdinMode = Launch::Stdin::kPipe;
  return launch;
}

std::vector<SweepCase> sweepCases() {
  const std::string shortList = "5\n3 30 34 5 9\n";
  const std::string anyLength = "5 18446744073709551616 9 -99999999999999999999 0077 121";
  return {
      {"PivotcatShortList", kPivotcat, launchOf({}, shortList)},
      {"PaircatShortList", kPaircat, launchOf({}, shortList)},
      {"PivotcatOnThreads", kPivotcat, launchOf({"--threads=4"}, ""), true, nullptr, true},
      // The same list on one thread, parsed once into the buckets of its keys.
      {"PivotcatOnOneThread", kPivotcat, launchOf({"--threads=1"}, ""), true, nullptr, true},
      {"PivotcatMappedAhead", kPivotcat, launchOf({"--threads=4"}, ""), false, mappedAheadList},
      {"PivotcatCountedOnThreads", kPivotcat, launchOf({"--threads=4", "--separator=,"}, ""), true,
       narrowSpanList},
      {"PivotcatPipedInOnePass", kPivotcat, piped(launchOf({"--threads=4"}, "")), true, pipedList},
      {"PivotcatAnyLength", kPivotcat, launchOf({"--any-length"}, anyLength)},
      {"PaircatAnyLength", kPaircat, launchOf({"--any-length"}, anyLength)},
      {"PivotcatNoCountTwoFiles", kPivotcat,
       launchOf({"--no-count", "a.txt", "b.txt"}, "", kTwoFiles)},
      {"PaircatNoCountTwoFiles", kPaircat,
       launchOf({"--no-count", "a.txt", "b.txt"}, "", kTwoFiles)},
      // The passes over 64-bit keys, on threads as a pipeline, which take a list of their own.
      {"PaircatPasses", kPaircat, launchOf({"--threads=4"}, randomCountedList(3000, 42))},
      {"PivotcatReverseSeparated", kPivotcat, launchOf({"-r", "--separator=, "}, shortList)},
  };
}

// What the shim fails, and how.
struct Fault {
  const char* call;
  std::vector<const char*> errors;
  // Every read and write refused once first, so that the program waits in poll before each.
  bool wouldBlock = false;
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.call; }

const Fault kMalloc = {"malloc", {"ENOMEM"}};
const Fault kFaults[] = {
    kMalloc,
    {"read", {"EIO", "EINTR", "EAGAIN"}},
    {"write", {"ENOSPC", "EINTR", "EAGAIN"}},
    {"open", {"ENOMEM", "EINTR"}},
    {"poll", {"ENOMEM", "EINTR"}, true},
    {"thread", {"EAGAIN"}},
};

// What the shim saw in one run.
struct Report {
  bool written = false;  // false when main never returned
  long calls = 0;
  bool outputFirst = false;
};

Report readReport(const std::string& path) {
  Report report;
  std::ifstream in(path);
  std::string calls;
  std::string outputFirst;
  if (in >> calls >> outputFirst && calls.starts_with("calls=") &&
      outputFirst.starts_with("output_first=")) {
    report.written = true;
    report.calls = std::stol(calls.substr(6));
    report.outputFirst = outputFirst.substr(13) == "1";
  }
  return report;
}

class Sweep : public ::testing::TestWithParam<std::tuple<SweepCase, Fault>> {
 protected:
  void SetUp() override {
    const auto& [c, fault] = GetParam();
    launch_ = c.launch;
    if (c.makeInput != nullptr) launch_.input = c.makeInput();
    if (c.readsTheLongList) launch_.args.push_back(threadedListPath());
    report_ = ::testing::TempDir() + "fault_report_" + std::to_string(getpid());
    launch_.timeLimitSeconds = 60;
    launch_.environment = {
        {"LD_PRELOAD", FAULT_SHIM_PATH}, {"FAULT_CALL", fault.call}, {"FAULT_REPORT", report_}};
    if (fault.wouldBlock) launch_.environment.emplace_back("FAULT_WOULDBLOCK", "1");
  }
  void TearDown() override { std::remove(report_.c_str()); }

  std::pair<Outcome, Report> run(const char* error, long at) {
    Launch launch = launch_;
    launch.environment.emplace_back("FAULT_ERRNO", error);
    launch.environment.emplace_back("FAULT_AT", std::to_string(at));
    std::remove(report_.c_str());
    Outcome outcome = runProgram(std::get<0>(GetParam()).program.path, launch);
    return {std::move(outcome), readReport(report_)};
  }

  Launch launch_;
  std::string report_;
};

// What is wrong with a run; empty when nothing is.
std::string whatIsWrong(const Outcome& outcome, const Report& report, const std::string& expected,
                        const std::string& name) {
  std::ostringstream wrong;
  if (outcome.signal == SIGALRM) {
    wrong << "hung";
  } else if (outcome.signal != 0) {
    wrong << "ended by signal " << outcome.signal << " (" << strsignal(outcome.signal) << ")";
  } else if (!report.written) {
    wrong << "exit " << outcome.exitStatus << " without returning from main";
  } else if (outcome.exitStatus == 0) {
    if (outcome.out != expected)
      wrong << "exit 0 with " << outcome.out.size() << " bytes, not " << expected.size()
            << " or not the right ones";
    if (!outcome.err.empty()) wrong << "exit 0 with a message: " << outcome.err;
  } else if (outcome.exitStatus != 1) {
    wrong << "exit " << outcome.exitStatus;
  } else {
    const std::string& err = outcome.err;
    const std::string prefix = name + ": ";
    if (!err.starts_with(prefix) || err.size() <= prefix.size() + 1 || !err.ends_with('\n') ||
        err.find('\n') != err.size() - 1) {
      wrong << "exit 1 with standard error '" << err << "'";
    } else if (!expected.starts_with(outcome.out)) {
      wrong << "exit 1 (" << err.substr(0, err.size() - 1) << ") with " << outcome.out.size()
            << " bytes of output that are not the start of the text";
    } else if (!report.outputFirst && !outcome.out.empty()) {
      wrong << "exit 1 (" << err.substr(0, err.size() - 1) << ") with " << outcome.out.size()
            << " bytes of output written after the fault";
    }
  }
  return wrong.str();
}

// The call to fail after `at`. A stepped sweep fails every one of the first and the last
// kEveryCallAtTheEnds calls of a run that makes `calls` of them (where the threads start and
// end, and a step's first and last buffers), and in between every call 5/4 past the last one.
constexpr long kEveryCallAtTheEnds = 40;
long nextCall(long at, bool stepped, long calls) {
  const long tail = calls - kEveryCallAtTheEnds;
  if (!stepped || at < kEveryCallAtTheEnds || at >= tail) return at + 1;
  return std::clamp(at * 5 / 4, at + 1, tail);
}

TEST_P(Sweep, EndsWithTheTextOrOneMessage) {
  const auto& [c, f] = GetParam();
  // The text to expect, from a run without the shim, which a run with it and no fault must
  // agree with.
  const Outcome plain = runProgram(c.program.path, [&] {
    Launch launch = launch_;
    launch.environment.clear();
    return launch;
  }());
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  const auto [clean, cleanReport] = run(f.errors.front(), 0);
  ASSERT_EQ(whatIsWrong(clean, cleanReport, plain.out, c.program.name), "");
  ASSERT_TRUE(cleanReport.written);

  std::vector<std::string> findings;
  long runs = 0;
  for (const char* error : f.errors) {
    for (long at = 1;; at = nextCall(at, c.stepped, cleanReport.calls)) {
      const auto [outcome, report] = run(error, at);
      ++runs;
      if (report.written && report.calls < at) {
        // The run made fewer calls than at: it must be a plain success.
        const std::string wrong = whatIsWrong(outcome, report, plain.out, c.program.name);
        if (!wrong.empty()) findings.push_back(std::string(error) + " at none: " + wrong);
        break;
      }
      const std::string wrong = whatIsWrong(outcome, report, plain.out, c.program.name);
      if (!wrong.empty()) {
        findings.push_back(std::string(f.call) + " " + error + " at call " + std::to_string(at) +
                           ": " + wrong);
      }
      // A run that never reports cannot tell where the calls end: stop well past the clean count.
      if (!report.written && at > 4 * cleanReport.calls + 100) break;
    }
  }
  ::testing::Test::RecordProperty("runs", static_cast<int>(runs));
  std::cout << runs << " runs\n";
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

INSTANTIATE_TEST_SUITE_P(Faults, Sweep,
                         ::testing::Combine(::testing::ValuesIn(sweepCases()),
                                            ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<Sweep::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).call;
                         });

// Former bugs.
const std::tuple<SweepCase, Fault> kFormerBugs[] = {
    // A helper whose start found no memory (for std::thread's state) left its crew half made:
    // the helpers already started were joined without being told to end, and the run hung.
    {{"CrewHelperWithoutMemory", kPivotcat, launchOf({"--threads=3"}, ""), false,
      [] { return randomCountedList(150'000, 45); }},
     kMalloc},
    // A writing thread that found no memory for its buffer ended the run, and the thread before
    // it wrote its part meanwhile: output from a run whose fault came before the first write.
    // Later the same came from a part's hand-on, which std::function kept on the heap: the part
    // now allocates nothing once its buffer is had.
    {{"WriterWithoutABuffer", kPivotcat, launchOf({"--threads=8"}, ""), true, nullptr, true},
     kMalloc},
};

INSTANTIATE_TEST_SUITE_P(FormerBugs, Sweep, ::testing::ValuesIn(kFormerBugs),
                         [](const ::testing::TestParamInfo<Sweep::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).call;
                         });

// Into a pipe, which the threads' writers write by handing it pages (vmsplice, counted as a
// write): from the file in one pass, and from a pipe the usual way (read, sorted, written on
// threads).
Launch intoAPipe(Launch launch) {
  launch.stdoutMode = Launch::Stdout::kPipe;
  return launch;
}

// Long enough for two writing threads (8 MiB of text), short enough to feed in pieces quickly.
std::string twoWritersList() { return randomCountedList(1'000'000, 49); }

const Fault kWrite = {"write", {"ENOSPC", "EINTR", "EAGAIN"}};
const std::tuple<SweepCase, Fault> kIntoAPipe[] = {
    {{"PivotcatOnThreadsIntoAPipe", kPivotcat, intoAPipe(launchOf({"--threads=4"}, "")), true,
      nullptr, true},
     kWrite},
    {{"PivotcatFromAPipeIntoAPipe", kPivotcat, intoAPipe([] {
        Launch launch = launchOf({"--threads=4", "--separator=,"}, "");
        launch.stdinMode = Launch::Stdin::kPieces;
        return launch;
      }()),
      true, twoWritersList},
     kWrite},
};

INSTANTIATE_TEST_SUITE_P(IntoAPipe, Sweep, ::testing::ValuesIn(kIntoAPipe),
                         [](const ::testing::TestParamInfo<Sweep::ParamType>& param) {
                           return std::string(std::get<0>(param.param).name) + "_" +
                                  std::get<1>(param.param).call;
                         });

// Files that another process cuts short or extends while a program reads them: the shim
// changes the file at the k-th read (read or pread) instead of failing it, for every k (in steps
// of a quarter past the first few) until a run reads fewer times. Each run must end with the
// arrangement of values that the file held (the ones read, and zeros for counted values that
// never came), or with one message; never a crash, a hang, or values that were not there.
struct ChangeCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  bool counted = true;
  bool cut = true;  // else extended
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// Values of six digits and either sign, of which no two distinct ones are equivalent, so that
// their arrangement is one text: enough of them to be read in ranges on threads.
std::vector<std::int32_t> sixDigitValues() {
  std::mt19937 random(47);
  std::vector<std::int32_t> values = testing::randomValues(random, 2'100'000, 100000, 999999);
  for (std::size_t i = 0; i < values.size(); i += 2) values[i] = -values[i];
  return values;
}

constexpr std::int32_t kAppended[] = {123456, -654321, 777777};

// Whether a is written strictly before b: by the numbers their texts make joined in either
// order (values of up to nine digits), and negative values last, the one nearest zero first.
bool belongsBefore(std::int32_t a, std::int32_t b) {
  if ((a < 0) != (b < 0)) return b < 0;
  if (a < 0) return a > b;
  const auto scale = [](std::int64_t v) {
    std::int64_t power = 10;
    while (power <= v) power *= 10;
    return power;
  };
  return std::int64_t{a} * scale(b) + b > std::int64_t{b} * scale(a) + a;
}

// Empty when out, written with a space between each two values, is the arrangement of values
// that `allowed` holds, but for one: where the file ended between two reads, the last value read
// may have been cut in two.
std::string whatIsWrongWithValues(const std::string& out, std::vector<std::int32_t> allowed) {
  std::vector<std::int32_t> written;
  std::istringstream in(out);
  for (long long value = 0; in >> value;) written.push_back(static_cast<std::int32_t>(value));
  for (std::size_t i = 1; i < written.size(); ++i) {
    if (belongsBefore(written[i], written[i - 1]))
      return "exit 0 with " + std::to_string(written[i]) + " after " +
             std::to_string(written[i - 1]);
  }
  std::sort(written.begin(), written.end());
  std::sort(allowed.begin(), allowed.end());
  std::vector<std::int32_t> neverHeld;
  std::set_difference(written.begin(), written.end(), allowed.begin(), allowed.end(),
                      std::back_inserter(neverHeld));
  if (neverHeld.size() > 1) {
    return "exit 0 with " + std::to_string(neverHeld.size()) +
           " values that the file never held, such as " + std::to_string(neverHeld.front());
  }
  return "";
}

class ChangingFile : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingFile, GivesTheValuesReadOrOneMessage) {
  const ChangeCase& c = GetParam();
  const std::vector<std::int32_t> values = sixDigitValues();
  std::string text = c.counted ? std::to_string(values.size()) + "\n" : "";
  for (const std::int32_t value : values) text += std::to_string(value) + " ";
  std::vector<std::int32_t> allowed = values;
  if (c.counted) allowed.resize(2 * values.size(), 0);  // zeros for values cut off
  std::string appended;
  for (const std::int32_t value : kAppended) {
    appended += std::to_string(value) + " ";
    allowed.push_back(value);
  }
  const std::string report = ::testing::TempDir() + "fault_change_" + std::to_string(getpid());
  Launch launch = launchOf(c.args, "", {{"list.txt", text}});
  launch.args.insert(launch.args.begin(), "--separator= ");
  launch.args.emplace_back("list.txt");
  launch.timeLimitSeconds = 60;
  launch.environment = {
      {"LD_PRELOAD", FAULT_SHIM_PATH}, {"FAULT_CALL", "read"}, {"FAULT_REPORT", report}};
  if (c.cut) {
    // Just after a value's whitespace, so that no value is cut in two.
    launch.environment.emplace_back("FAULT_RESIZE",
                                    std::to_string(text.find(' ', text.size() / 2)));
  } else {
    launch.environment.emplace_back("FAULT_APPEND", appended);
  }
  std::vector<std::string> findings;
  long runs = 0;
  for (long at = 1;; at = std::max(at + 1, at * 5 / 4)) {
    Launch run = launch;
    run.environment.emplace_back("FAULT_AT", std::to_string(at));
    std::remove(report.c_str());
    const Outcome outcome = runProgram(c.program.path, run);
    const Report seen = readReport(report);
    ++runs;
    std::string wrong;
    if (outcome.exitStatus == 0 && seen.written && outcome.err.empty()) {
      wrong = whatIsWrongWithValues(outcome.out, allowed);
    } else {
      // Anything but a success must be one message before any output.
      wrong = whatIsWrong(outcome, seen, "", c.program.name);
    }
    if (!wrong.empty()) findings.push_back("changed at read " + std::to_string(at) + ": " + wrong);
    if (!seen.written || seen.calls < at) break;
  }
  std::remove(report.c_str());
  std::cout << runs << " runs\n";
  for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangingFile,
    ::testing::Values(ChangeCase{"CutInRanges", kPivotcat, {}},
                      ChangeCase{"ExtendedInRanges", kPivotcat, {"--no-count"}, false, false},
                      ChangeCase{"CutOnOneThread", kPivotcat, {"--threads=1"}},
                      ChangeCase{
                          "CutOnThreadsAnyLength", kPivotcat, {"--any-length", "--threads=4"}},
                      ChangeCase{"ExtendedOnThreadsAnyLength",
                                 kPivotcat,
                                 {"--any-length", "--threads=4", "--no-count"},
                                 false,
                                 false}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return param.param.name; });

}  // namespace
}  // namespace catorder
