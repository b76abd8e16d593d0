// The plain baseline: what a careful, straightforward program pays to read a count and that many
// integers, sort them with std::sort and <, and write them back to back. Not an arrangement.
//
// It shares no code with the programs (no core/ reader, writer or frame), so that making their
// reading or writing faster cannot move this baseline: standard input is read whole by one loop
// of large reads, parsed with std::from_chars, written with std::to_chars into one buffer, and
// that buffer goes out through one write loop. No buffer is filled before it is used, and none is
// copied when standard input is a file, so that the baseline costs what plain code must. It reads
// only what the benchmark writes: a count, then the values, separated by whitespace; anything else
// is an error.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "bench_plain_sort: %s\n", what);
  return 1;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// All of standard input in one buffer, read by one loop of large reads: sized once from fstat
// when standard input is a file, grown by doubling when it is a pipe. Empty on a read error,
// with errno set.
struct Input {
  std::unique_ptr<char[]> text;
  std::size_t size = 0;
  bool ok = true;
};

Input readAll() {
  struct stat info {};
  std::size_t capacity = std::size_t{1} << 20;
  if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    capacity = std::max(capacity, static_cast<std::size_t>(info.st_size) + 1);
  }
  Input input{std::make_unique_for_overwrite<char[]>(capacity)};
  for (;;) {
    if (input.size == capacity) {
      auto larger = std::make_unique_for_overwrite<char[]>(2 * capacity);
      std::memcpy(larger.get(), input.text.get(), input.size);
      input.text = std::move(larger);
      capacity *= 2;
    }
    const ssize_t got = read(STDIN_FILENO, input.text.get() + input.size, capacity - input.size);
    if (got == 0) return input;
    if (got < 0 && errno != EINTR) return {nullptr, 0, false};
    if (got > 0) input.size += static_cast<std::size_t>(got);
  }
}

// Writes all of text to standard output; false on a write error.
bool writeAll(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(STDOUT_FILENO, text, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int main() {
  const Input input = readAll();
  if (!input.ok) return fail(std::strerror(errno));
  const char* p = input.text.get();
  const char* const end = p + input.size;
  auto skipSpace = [&] {
    while (p != end && isSpace(*p)) ++p;
  };

  skipSpace();
  std::uint32_t count = 0;
  if (p != end) {
    const auto [next, error] = std::from_chars(p, end, count);
    if (error != std::errc{}) return fail("bad count");
    p = next;
  }
  const auto values = std::make_unique_for_overwrite<std::int32_t[]>(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    skipSpace();
    const auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc{}) return fail("bad value");
    p = next;
  }

  std::sort(values.get(), values.get() + count);

  const auto output = std::make_unique_for_overwrite<char[]>(11 * std::size_t{count});
  char* out = output.get();
  for (std::uint32_t i = 0; i < count; ++i) out = std::to_chars(out, out + 11, values[i]).ptr;
  if (!writeAll(output.get(), static_cast<std::size_t>(out - output.get()))) {
    return fail(std::strerror(errno));
  }
  return 0;
}
