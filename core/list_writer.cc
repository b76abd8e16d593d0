/*
 * Formats the values into one 64 KiB buffer and passes it to writeAll whenever the next value
 * might not fit, then once more at the end.
 */
#include "core/list_writer.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <memory>
#include <string_view>

#include "core/fd_io.h"

namespace catorder {

void writeValues(int fd, std::span<const std::int32_t> values, bool newline) {
  constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
  // The longest text: a sign and ten digits.
  constexpr std::ptrdiff_t kLongestValue = std::numeric_limits<std::int32_t>::digits10 + 2;
  const auto buffer = std::make_unique<char[]>(kBufferSize);
  char* const begin = buffer.get();
  char* const end = begin + kBufferSize;
  char* next = begin;
  for (const std::int32_t value : values) {
    // The limit is 9 + 2 = 11 characters, the length of "-2147483648", so to_chars below always
    // has room and its error code needs no check.
    if (end - next < kLongestValue) {
      writeAll(fd, std::string_view(begin, next));
      next = begin;
    }
    next = std::to_chars(next, end, value).ptr;
  }
  if (newline) {
    // An 11-character value can fill the buffer exactly, leaving no room for the line break.
    if (next == end) {
      writeAll(fd, std::string_view(begin, next));
      next = begin;
    }
    *next++ = '\n';
  }
  writeAll(fd, std::string_view(begin, next));
}

}  // namespace catorder
