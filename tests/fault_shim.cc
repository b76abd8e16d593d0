// A test-only shim, loaded with LD_PRELOAD into a program under test, that makes one call of
// the program fail, as the system would when memory, a device or threads run out. Set by the
// environment:
//   FAULT_CALL        which calls: malloc (malloc, calloc, realloc and the aligned forms, which
//                     operator new comes to), read, write, open (open and openat), poll, or
//                     thread (pthread_create)
//   FAULT_AT          which of them fails, counting from 1; unset or 0, none does
//   FAULT_ERRNO       how: ENOMEM, EIO, ENOSPC, EINTR or EAGAIN (a failed allocation is ENOMEM,
//                     and a thread that cannot start gives its error as pthread_create's result)
//   FAULT_WOULDBLOCK  when set, every read and write first fails with EAGAIN, as on a
//                     non-blocking descriptor that is not ready, so that the program waits in
//                     poll before each (these failures are not counted)
//   FAULT_REPORT      a file that gets, when main returns, "calls=C output_first=F": the calls
//                     of that kind that main made, and 1 when the program had written to
//                     standard output before the failing call
//   FAULT_RESIZE      with FAULT_CALL=read: the k-th read does not fail, but first cuts the
//                     regular file that it reads to this many bytes, as another process might
//   FAULT_APPEND      the same, but adds this text to the end of the file
// read counts read, pread and pread64; write counts write and vmsplice, which writes a pipe by
// handing it pages.
// Only calls made while main runs are counted: the loader's, the C library's and the static
// constructors' own calls before main would make the count depend on the system, and a
// failure there is no fault of the program's. main is reached by wrapping __libc_start_main,
// which the program's start-up code calls through the dynamic linker.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
}

namespace {

enum class Kind { kNone, kMalloc, kRead, kWrite, kOpen, kPoll, kThread };

struct Settings {
  Kind kind = Kind::kNone;
  long at = 0;
  int error = 0;
  bool wouldBlock = false;
  const char* report = nullptr;
  const char* resize = nullptr;
  const char* append = nullptr;
};

Settings settings;
std::atomic<bool> armed{false};
std::atomic<long> calls{0};
std::atomic<bool> outputWritten{false};
std::atomic<bool> outputFirst{false};

Kind kindNamed(const char* name) {
  struct Entry {
    const char* name;
    Kind kind;
  };
  static constexpr Entry kKinds[] = {{"malloc", Kind::kMalloc}, {"read", Kind::kRead},
                                     {"write", Kind::kWrite},   {"open", Kind::kOpen},
                                     {"poll", Kind::kPoll},     {"thread", Kind::kThread}};
  for (const Entry& entry : kKinds) {
    if (name != nullptr && std::strcmp(name, entry.name) == 0) return entry.kind;
  }
  return Kind::kNone;
}

int errorNamed(const char* name) {
  struct Entry {
    const char* name;
    int error;
  };
  static constexpr Entry kErrors[] = {
      {"ENOMEM", ENOMEM}, {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EINTR", EINTR}, {"EAGAIN", EAGAIN}};
  for (const Entry& entry : kErrors) {
    if (name != nullptr && std::strcmp(name, entry.name) == 0) return entry.error;
  }
  return EIO;
}

// True when this call is the one to fail.
bool failsNow(Kind kind) {
  if (settings.kind != kind || !armed.load(std::memory_order_relaxed)) return false;
  const long call = calls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (call != settings.at) return false;
  outputFirst.store(outputWritten.load());
  return true;
}

// The next symbol of that name after this library: the C library's.
template <class Function>
Function* next(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

using Read = ssize_t(int, void*, std::size_t);
using PositionedRead = ssize_t(int, void*, std::size_t, off_t);
using Write = ssize_t(int, const void*, std::size_t);
using VmSplice = ssize_t(int, const iovec*, std::size_t, unsigned);
using Open = int(const char*, int, ...);
using OpenAt = int(int, const char*, int, ...);
using Poll = int(pollfd*, nfds_t, int);
using ThreadCreate = int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
using Main = int(int, char**, char**);
using StartMain = int(Main*, int, char**, void (*)(), void (*)(), void (*)(), void*);

// Looked up before main, while no call is counted (dlsym may allocate), and again if a call
// comes before this library's constructor has run.
struct Next {
  Read* read = nullptr;
  PositionedRead* pread = nullptr;
  PositionedRead* pread64 = nullptr;
  Write* write = nullptr;
  VmSplice* vmsplice = nullptr;
  Open* open = nullptr;
  Open* open64 = nullptr;
  OpenAt* openat = nullptr;
  OpenAt* openat64 = nullptr;
  Poll* poll = nullptr;
  ThreadCreate* threadCreate = nullptr;
};
Next real;

void lookUp() {
  real.read = next<Read>("read");
  real.pread = next<PositionedRead>("pread");
  real.pread64 = next<PositionedRead>("pread64");
  real.write = next<Write>("write");
  real.vmsplice = next<VmSplice>("vmsplice");
  real.open = next<Open>("open");
  real.open64 = next<Open>("open64");
  real.openat = next<OpenAt>("openat");
  real.openat64 = next<OpenAt>("openat64");
  real.poll = next<Poll>("poll");
  real.threadCreate = next<ThreadCreate>("pthread_create");
}

Next& functions() {
  if (real.read == nullptr) lookUp();
  return real;
}

__attribute__((constructor)) void setUp() {
  lookUp();
  settings.kind = kindNamed(std::getenv("FAULT_CALL"));
  const char* const at = std::getenv("FAULT_AT");
  settings.at = at != nullptr ? std::strtol(at, nullptr, 10) : 0;
  settings.error = errorNamed(std::getenv("FAULT_ERRNO"));
  settings.wouldBlock = std::getenv("FAULT_WOULDBLOCK") != nullptr;
  settings.report = std::getenv("FAULT_REPORT");
  settings.resize = std::getenv("FAULT_RESIZE");
  settings.append = std::getenv("FAULT_APPEND");
}

void writeReport() {
  if (settings.report == nullptr) return;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "calls=%ld output_first=%d\n", calls.load(),
                                   outputFirst.load() ? 1 : 0);
  const int fd = functions().open(settings.report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (functions().write(fd, text, static_cast<std::size_t>(length)) != length) std::abort();
  close(fd);
}

Main* programMain = nullptr;

int armedMain(int argc, char** argv, char** envp) {
  armed.store(true);
  const int status = programMain(argc, argv, envp);
  armed.store(false);
  writeReport();
  return status;
}

// With FAULT_WOULDBLOCK, true on every other read or write of a thread: the one to refuse.
bool refuseNow() {
  thread_local bool refused = false;
  if (!settings.wouldBlock || !armed.load(std::memory_order_relaxed)) return false;
  refused = !refused;
  return refused;
}

// With FAULT_RESIZE or FAULT_APPEND, changes the file that fd reads (when it is a regular file)
// and returns true: the read then goes ahead.
bool changeTheFile(int fd) {
  if (settings.resize == nullptr && settings.append == nullptr) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int writable = functions().open(path, O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (writable < 0) return true;  // not a file that can be changed: read it as it is
  if (settings.resize != nullptr) {
    if (ftruncate(writable, std::strtoll(settings.resize, nullptr, 10)) != 0) std::abort();
  } else {
    const std::size_t length = std::strlen(settings.append);
    const off_t end = lseek(writable, 0, SEEK_END);
    if (end < 0 || pwrite(writable, settings.append, length, end) != static_cast<ssize_t>(length)) {
      std::abort();
    }
  }
  close(writable);
  return true;
}

// True when this read is to fail, with errno set; a read that changes the file goes ahead.
// Reads at an offset are of regular files, which are never not ready.
bool readFailsNow(int fd, bool positioned) {
  if (!positioned && refuseNow()) {
    errno = EAGAIN;
    return true;
  }
  if (!failsNow(Kind::kRead) || changeTheFile(fd)) return false;
  errno = settings.error;
  return true;
}

int openWith(Open* open, const char* path, int flags, std::va_list modes) {
  if (failsNow(Kind::kOpen)) {
    errno = settings.error;
    return -1;
  }
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(modes, mode_t) : 0;
  return open(path, flags, mode);
}

int openAtWith(OpenAt* openat, int dir, const char* path, int flags, std::va_list modes) {
  if (failsNow(Kind::kOpen)) {
    errno = settings.error;
    return -1;
  }
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(modes, mode_t) : 0;
  return openat(dir, path, flags, mode);
}

}  // namespace

extern "C" {

int __libc_start_main(Main* main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
  programMain = main;
  auto* const start = next<StartMain>("__libc_start_main");
  return start(armedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void* malloc(std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* const got = memalign(alignment, size);
  if (got == nullptr) return ENOMEM;
  *block = got;
  return 0;
}

void* valloc(std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) {
  if (failsNow(Kind::kMalloc)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_pvalloc(size);
}

ssize_t read(int fd, void* buf, std::size_t size) {
  if (readFailsNow(fd, false)) return -1;
  return functions().read(fd, buf, size);
}

ssize_t pread(int fd, void* buf, std::size_t size, off_t at) {
  if (readFailsNow(fd, true)) return -1;
  return functions().pread(fd, buf, size, at);
}

ssize_t pread64(int fd, void* buf, std::size_t size, off_t at) {
  if (readFailsNow(fd, true)) return -1;
  return functions().pread64(fd, buf, size, at);
}

ssize_t write(int fd, const void* data, std::size_t size) {
  if (refuseNow()) {
    errno = EAGAIN;
    return -1;
  }
  if (failsNow(Kind::kWrite)) {
    errno = settings.error;
    return -1;
  }
  const ssize_t put = functions().write(fd, data, size);
  if (fd == STDOUT_FILENO && put > 0) outputWritten.store(true);
  return put;
}

ssize_t vmsplice(int fd, const iovec* pieces, std::size_t count, unsigned flags) {
  if (refuseNow()) {
    errno = EAGAIN;
    return -1;
  }
  if (failsNow(Kind::kWrite)) {
    errno = settings.error;
    return -1;
  }
  const ssize_t put = functions().vmsplice(fd, pieces, count, flags);
  if (fd == STDOUT_FILENO && put > 0) outputWritten.store(true);
  return put;
}

int open(const char* path, int flags, ...) {
  std::va_list modes;
  va_start(modes, flags);
  const int fd = openWith(functions().open, path, flags, modes);
  va_end(modes);
  return fd;
}

int open64(const char* path, int flags, ...) {
  std::va_list modes;
  va_start(modes, flags);
  const int fd = openWith(functions().open64, path, flags, modes);
  va_end(modes);
  return fd;
}

int openat(int dir, const char* path, int flags, ...) {
  std::va_list modes;
  va_start(modes, flags);
  const int fd = openAtWith(functions().openat, dir, path, flags, modes);
  va_end(modes);
  return fd;
}

int openat64(int dir, const char* path, int flags, ...) {
  std::va_list modes;
  va_start(modes, flags);
  const int fd = openAtWith(functions().openat64, dir, path, flags, modes);
  va_end(modes);
  return fd;
}

int poll(pollfd* fds, nfds_t count, int timeout) {
  if (failsNow(Kind::kPoll)) {
    errno = settings.error;
    return -1;
  }
  return functions().poll(fds, count, timeout);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  if (failsNow(Kind::kThread)) return settings.error;
  return functions().threadCreate(thread, attr, start, arg);
}

}  // extern "C"
