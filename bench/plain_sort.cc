// The plain baseline: what a careful, straightforward program pays to read a count and that many
// integers, sort them with std::sort and <, and write them back to back. Not an arrangement.
//
// It shares no code with the programs (no core/ reader, writer or frame), so that making their
// reading or writing faster cannot move this baseline: standard input is read whole by one loop
// of large reads, parsed with std::from_chars, written with std::to_chars into one buffer, and
// that buffer goes out through one write loop. It reads only what the benchmark writes: a count,
// then the values, separated by whitespace; anything else is an error.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "bench_plain_sort: %s\n", what);
  return 1;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Reads all of standard input; false on a read error.
bool readAll(std::string& input) {
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::size_t size = 0;
  for (;;) {
    if (input.size() < size + kBlock) input.resize(std::max(2 * input.size(), size + kBlock));
    const ssize_t got = read(STDIN_FILENO, input.data() + size, input.size() - size);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    size += static_cast<std::size_t>(got);
  }
  input.resize(size);
  return true;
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
  std::string input;
  if (!readAll(input)) return fail(std::strerror(errno));
  const char* p = input.data();
  const char* const end = p + input.size();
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
  std::vector<std::int32_t> values(count);
  for (std::int32_t& value : values) {
    skipSpace();
    const auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc{}) return fail("bad value");
    p = next;
  }

  std::sort(values.begin(), values.end());

  std::string output(11 * values.size(), '\0');
  char* out = output.data();
  for (const std::int32_t value : values) out = std::to_chars(out, out + 11, value).ptr;
  if (!writeAll(output.data(), static_cast<std::size_t>(out - output.data()))) {
    return fail(std::strerror(errno));
  }
  return 0;
}
