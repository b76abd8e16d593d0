/*
 * Points the standard output descriptor at a temporary file while run executes, then restores it
 * and returns what the file holds.
 */
#include "tests/support/standard_output.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace catorder::testing {

std::string standardOutputOf(const std::function<void()>& run) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
  if (!out) throw std::runtime_error("no temporary file for standard output");
  // Keeps a second descriptor for the real output, because dup2 closes the one it replaces.
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(out.get()), STDOUT_FILENO);
  // Standard output comes back whether run returns or throws.
  const auto restore = [saved] {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  };
  try {
    run();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // The end offset is the size; pread then starts at 0, wherever the writes left the offset.
  std::string written(static_cast<std::size_t>(lseek(fileno(out.get()), 0, SEEK_END)), '\0');
  if (pread(fileno(out.get()), written.data(), written.size(), 0) !=
      static_cast<ssize_t>(written.size())) {
    throw std::runtime_error("standard output could not be read back");
  }
  return written;
}

}  // namespace catorder::testing
