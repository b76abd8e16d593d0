// The pipe's floor: what reading standard input costs when nothing is done with it. The pipe is
// enlarged as the programs enlarge it, and read a pipe's worth at a time into one buffer that
// stays in cache, so that `cat FILE | bench_pipe_drain` shows how fast the writer on the other
// end can bring the text, the least that any reader of that pipe waits.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/base/failure.h"
#include "core/io/fd_io.h"

int main() {
  try {
    const std::size_t size = std::max(catorder::enlargePipe(STDIN_FILENO), catorder::kPipeBytes);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size);
    while (catorder::readSome(STDIN_FILENO, buffer.get(), size) != 0) {
    }
  } catch (const catorder::Failure& failure) {
    std::fprintf(stderr, "bench_pipe_drain: %s\n", failure.what());
    return 1;
  }
  return 0;
}
