// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/input_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/failure.h"
#include "core/io/fd_io.h"
#include "core/threads/crew.h"

namespace catorder {
namespace {

class InputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "input_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const std::string& path : created_) unlink(path.c_str());
    rmdir(dir_.c_str());
  }

  std::string create(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    created_.push_back(path);
    return path;
  }

  std::string dir_;
  std::vector<std::string> created_;
};

// Everything up to the end, in reads of at most size bytes.
std::string readAll(InputFiles& input, std::size_t size) {
  std::vector<char> buf(size);
  std::string text;
  for (std::size_t got; (got = input.read(buf.data(), buf.size())) > 0;)
    text.append(buf.data(), got);
  return text;
}

TEST_F(InputFilesTest, ReadsTheFilesInOrderWithALineBreakBetween) {
  InputFiles input({create("a", "3 12"), create("empty", ""), create("b", "34 5\n")});
  EXPECT_EQ(readAll(input, 3), "3 12\n\n34 5\n");
  std::vector<char> buf(8);
  EXPECT_EQ(input.read(buf.data(), buf.size()), 0u);
}

TEST_F(InputFilesTest, OpensAFileOnlyWhenTheReadingReachesIt) {
  const std::string later = dir_ + "/later";
  InputFiles input({create("a", "12"), later});
  std::vector<char> buf(64);
  ASSERT_EQ(input.read(buf.data(), buf.size()), 2u);
  ASSERT_EQ(input.read(buf.data(), buf.size()), 1u);
  EXPECT_EQ(buf[0], '\n');
  // The next file does not exist until now.
  create("later", "34");
  EXPECT_EQ(readAll(input, 64), "34");
}

// A FIFO among the files, written by a thread in pieces: read ahead or not, the same bytes, and
// the file after it opened only when the reading reaches it, not when the read ahead ends.
TEST_F(InputFilesTest, ReadsAFifoAheadAsItReadsItDirectly) {
  for (const bool readAhead : {false, true}) {
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    created_.push_back(fifo);
    std::string text;
    for (int i = 0; i < 200000; ++i) text += std::to_string(i) + " ";
    std::size_t pipeBytes = 0;
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      for (std::size_t at = 0; at < text.size(); at += 100000) {
        writeAll(fd, std::string_view(text).substr(at, 100000));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      pipeBytes = pipeSize(fd);
      close(fd);
    });
    const std::string later = dir_ + "/later";
    InputFiles input({create("a", "1 2"), fifo, later}, readAhead);
    std::string got;
    std::vector<char> buf(4096);
    while (got.size() < 4 + text.size() + 1) {
      const std::size_t size = input.read(buf.data(), buf.size());
      ASSERT_GT(size, 0u);
      got.append(buf.data(), size);
    }
    writer.join();
    EXPECT_TRUE(got == "1 2\n" + text + "\n") << readAhead;
    // Enlarged when the reading reached it.
    EXPECT_GT(pipeBytes, 65536u) << readAhead;
    create("later", "34");
    EXPECT_EQ(readAll(input, 64), "34") << readAhead;
    unlink(fifo.c_str());
    unlink(later.c_str());
  }
}

// The passes that take only a regular file look at a FIFO without opening it: a reader that
// came and went would drop what the writer had put in, and the writer would find no reader.
TEST_F(InputFilesTest, TellsAReaderOfRegularFilesOfAFifoWithoutOpeningIt) {
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  created_.push_back(fifo);
  InputFiles input({fifo});
  EXPECT_EQ(input.soleRegularFile(), -1);
  // Without a reader, a writer that may not wait is refused.
  EXPECT_LT(open(fifo.c_str(), O_WRONLY | O_NONBLOCK), 0);
  EXPECT_EQ(errno, ENXIO);
  InputFiles regular({create("a", "1 2")});
  EXPECT_GE(regular.soleRegularFile(), 0);
  InputFiles missing({dir_ + "/missing"});
  EXPECT_THROW(static_cast<void>(missing.soleRegularFile()), Failure);
}

std::size_t openDescriptors() {
  std::size_t count = 0;
  DIR* const fds = opendir("/proc/self/fd");
  while (readdir(fds) != nullptr) ++count;
  closedir(fds);
  return count;
}

// Parts read on a crew land where one read would put them, and reading goes on after them: from
// the same file by read, into the next file, and in requests that end between parts.
TEST_F(InputFilesTest, ReadsARegularFileOnTheCrewAsReadDoes) {
  std::string big;
  for (std::size_t i = 0; big.size() < (std::size_t{13} << 20) + 7; ++i) {
    big += std::to_string(i * 7919 % 1000003) + (i % 5 == 0 ? "\n" : " ");
  }
  const std::string expected = big + "\n" + "8 9";
  Crew crew(4);
  for (const std::size_t request : {std::size_t{5} << 20, (std::size_t{6} << 20) + 12345}) {
    InputFiles input({create("big", big), create("small", "8 9")});
    std::vector<char> buf(request);
    std::string text;
    for (int call = 0;; ++call) {
      // Every third request through read alone, so that the two take turns on the same file.
      const std::size_t got = call % 3 == 2 ? input.read(buf.data(), buf.size())
                                            : input.readOnCrew(buf.data(), buf.size(), crew);
      if (got == 0) break;
      text.append(buf.data(), got);
    }
    EXPECT_EQ(text.size(), expected.size()) << request;
    EXPECT_TRUE(text == expected) << request;
  }
}

TEST_F(InputFilesTest, ClosesEachFileAtItsEnd) {
  const std::vector<std::string> names(100, create("a", "1 2 3"));
  const std::size_t before = openDescriptors();
  InputFiles input(names);
  std::vector<char> buf(64);
  while (input.read(buf.data(), buf.size()) > 0) EXPECT_LE(openDescriptors(), before + 1);
  EXPECT_EQ(openDescriptors(), before);
}

struct NamingCase {
  const char* name;
  std::string file;
  std::string message;
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.name; }

// Names relative to the test's working directory, where none of them exists.
const NamingCase kNamingCases[] = {
    {"Plain", "nonexist", "nonexist: No such file or directory"},
    {"PlainPath", "no/such/dir/x.txt", "no/such/dir/x.txt: No such file or directory"},
    {"Directory", ".", ".: Is a directory"},
    {"Space", "my file", "'my file': No such file or directory"},
    {"SingleQuote", "it's", "'it\\'s': No such file or directory"},
    {"DoubleQuote", "say\"hi\"", "'say\"hi\"': No such file or directory"},
    {"Backslash", "a\\b", "'a\\\\b': No such file or directory"},
    {"ControlBytes", "a\x1b]0;x\x07", "'a\\x1b]0;x\\x07': No such file or directory"},
    {"NotAscii", "caf\xc3\xa9", "'caf\\xc3\\xa9': No such file or directory"},
    {"Empty", "", "'': No such file or directory"},
    {"LongPlain", "a-file-name-of-more-than-32-bytes.txt",
     "a-file-name-of-more-than-32-bytes.txt: No such file or directory"},
    // Former bugs: a quoted name past 32 bytes was cut like input text.
    {"LongWithSpaces", "a very long file name with spaces.txt",
     "'a very long file name with spaces.txt': No such file or directory"},
};

class InputFilesNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(InputFilesNaming, NamesTheFileSafelyInTheMessage) {
  InputFiles input({GetParam().file});
  std::vector<char> buf(8);
  try {
    (void)input.read(buf.data(), buf.size());
    ADD_FAILURE() << "no Failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, InputFilesNaming, ::testing::ValuesIn(kNamingCases),
                         [](const ::testing::TestParamInfo<NamingCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace catorder
