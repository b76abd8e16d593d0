// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "core/base/failure.h"
#include "core/io/fd_io.h"
#include "core/io/quote.h"
#include "core/io/read_ahead.h"
#include "core/threads/crew.h"

namespace catorder {
namespace {

constexpr std::string_view kStdin = "-";
// readOnCrew's parts, and the least it reads on the crew: below it, the threads' hand-off costs
// about what they save.
constexpr std::size_t kCrewPartBytes = std::size_t{1} << 20;
constexpr std::size_t kLeastCrewRead = 4 * kCrewPartBytes;

// A name goes into a message whole, and as it is only when it cannot be mistaken for anything
// else and cannot disturb a terminal.
std::string displayName(std::string_view name) {
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c > ' ' && c < 0x7f && c != '\'' && c != '"' && c != '\\';
  });
  return plain ? std::string(name) : quoteWhole(name);
}

[[noreturn]] void failWithErrno(const std::string& what) {
  throw Failure(what + ": " + std::strerror(errno));
}

}  // namespace

InputFiles::InputFiles(std::vector<std::string> names, bool readAhead)
    : names_(std::move(names)), readAhead_(readAhead) {
  if (names_.empty()) names_.emplace_back(kStdin);
}

InputFiles::~InputFiles() {
  ahead_.reset();
  if (ownsFd_) ::close(fd_);
}

std::size_t InputFiles::read(char* buf, std::size_t size) {
  assert(size > 0);
  for (;;) {
    if (fd_ < 0) {
      if (next_ == names_.size()) return 0;
      open();
    }
    const std::size_t got = ahead_ ? ahead_->read(buf, size) : readSome(fd_, buf, size, what_);
    if (got > 0) {
      countGiven(got);
      return got;
    }
    close();
    if (next_ < names_.size()) {
      buf[0] = '\n';
      ++given_;
      return 1;
    }
  }
}

std::size_t InputFiles::readOnCrew(char* buf, std::size_t size, Crew& crew) {
  struct stat status {};
  if (size < kLeastCrewRead || fd_ < 0 || ahead_ || crew.threads() < 2 ||
      ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    return read(buf, size);
  }
  const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  if (offset < 0 || status.st_size - offset < static_cast<off_t>(kLeastCrewRead)) {
    return read(buf, size);
  }
  const std::size_t want = std::min(size, static_cast<std::size_t>(status.st_size - offset));
  const std::size_t parts = (want + kCrewPartBytes - 1) / kCrewPartBytes;
  const auto partBytes = [want](std::size_t part) {
    return std::min(kCrewPartBytes, want - part * kCrewPartBytes);
  };
  std::vector<std::size_t> got(parts);
  std::vector<unsigned char> readWell(parts);
  crew.forEachPart(parts, [&](std::size_t part, int /*worker*/) {
    const std::size_t from = part * kCrewPartBytes;
    readWell[part] = readAt(fd_, buf + from, partBytes(part),
                            static_cast<std::uint64_t>(offset) + from, got[part])
                         ? 1
                         : 0;
  });
  std::size_t taken = 0;
  for (std::size_t part = 0; part < parts && readWell[part] != 0; ++part) {
    taken += got[part];
    if (got[part] < partBytes(part)) break;
  }
  // Nothing read whole, or an offset that cannot be moved past it: read meets it as it would.
  if (taken == 0 || ::lseek(fd_, offset + static_cast<off_t>(taken), SEEK_SET) < 0) {
    return read(buf, size);
  }
  countGiven(taken);
  return taken;
}

void InputFiles::countGiven(std::size_t got) {
  given_ += got;
  if (fd_ == STDIN_FILENO && !ownsFd_) stdinLength_ += got;
}

void InputFiles::open() {
  const std::string& name = names_[next_++];
  if (name == kStdin) {
    fd_ = STDIN_FILENO;
    ownsFd_ = false;
    what_ = "read error";
    stdinStart_ = given_;
    stdinOffset_ = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    stdinLength_ = 0;
    startReading();
    return;
  }
  what_ = displayName(name);
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) failWithErrno(what_);
  fd_ = fd;
  ownsFd_ = true;
  startReading();
}

void InputFiles::startReading() {
  enlargePipe(fd_);
  if (!readAhead_) return;
  ahead_ = ReadAhead::start(fd_, [fd = fd_, what = what_](char* buf, std::size_t size) {
    return readSome(fd, buf, size, what);
  });
}

int InputFiles::soleFile() {
  if (names_.size() != 1) return -1;
  if (fd_ < 0 && next_ == 0) open();
  return fd_;
}

int InputFiles::soleRegularFile() {
  if (names_.size() == 1 && fd_ < 0 && next_ == 0 && names_[0] != kStdin) {
    struct stat status {};
    // A name that cannot be looked at is opened, so that it fails as the reading would.
    if (::stat(names_[0].c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return -1;
  }
  return soleFile();
}

void InputFiles::leaveStandardInputAt(std::uint64_t consumed) {
  if (stdinOffset_ < 0 || consumed >= stdinStart_ + stdinLength_) return;
  const std::uint64_t taken = consumed > stdinStart_ ? consumed - stdinStart_ : 0;
  static_cast<void>(::lseek(
      STDIN_FILENO, static_cast<off_t>(stdinOffset_ + static_cast<std::int64_t>(taken)), SEEK_SET));
}

void InputFiles::close() {
  ahead_.reset();
  const int fd = std::exchange(fd_, -1);
  if (!std::exchange(ownsFd_, false)) return;
  // Linux closes the descriptor even when close is interrupted.
  if (::close(fd) != 0 && errno != EINTR) failWithErrno(what_);
}

}  // namespace catorder
