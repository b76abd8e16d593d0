// A list from the bytes: writeValues must write the values' std::to_chars texts, with the
// separator between each two (none, or up to three bytes), and a line break after them when
// asked, whatever their lengths and however they meet the buffer's end.

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/io/list_writer.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using catorder::fuzz::check;
  if (size == 0) return 0;
  const bool newline = (data[0] & 1) != 0;
  const std::string separator(static_cast<std::size_t>((data[0] >> 2) & 3),
                              static_cast<char>(data[0] >> 4));
  std::vector<std::int32_t> values;
  for (std::size_t at = 1; at + catorder::fuzz::kValueBytes <= size && values.size() < 64;
       at += catorder::fuzz::kValueBytes) {
    values.push_back(catorder::fuzz::valueFrom(data + at));
  }
  // The second bit repeats the list past the end of the writer's buffer.
  if ((data[0] & 2) != 0 && !values.empty()) {
    const std::vector<std::int32_t> once = values;
    while (values.size() * (11 + separator.size()) < 70000) {
      values.insert(values.end(), once.begin(), once.end());
    }
  }
  std::string expected;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) expected += separator;
    char text[16];
    expected.append(text, std::to_chars(text, text + sizeof text, values[i]).ptr);
  }
  if (newline) expected += '\n';

  static std::FILE* const file = std::tmpfile();
  check(file != nullptr);
  const int fd = fileno(file);
  check(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
  catorder::writeValues(fd, values, {.separator = separator, .newline = newline});
  std::string written(expected.size() + 1, '\0');
  check(pread(fd, written.data(), written.size(), 0) == static_cast<ssize_t>(expected.size()));
  written.resize(expected.size());
  check(written == expected);
  return 0;
}
