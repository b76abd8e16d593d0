// core: the programs' frame: the number list and the list of any length, read and written.
#include "core/number_list.h"

#include <unistd.h>

#include <cstddef>
#include <span>
#include <utility>

#include "core/io/fd_io.h"
#include "core/io/input_files.h"
#include "core/io/list_reader.h"
#include "core/io/parallel_reader.h"
#include "core/io/parallel_writer.h"
#include "core/threads/thread_count.h"

namespace catorder {

std::int32_t n = 0;
std::vector<std::int32_t> d;

void readList(const Options& options) {
  const int threads = threadCount(options.threads);
  // With one thread, none reads ahead: on one thread a pipe's reads cost only a few per cent
  // (measured at 10^7 values), not worth a second thread.
  InputFiles input(options.files, threads > 1);
  std::vector<std::int32_t> values =
      readValuesOnThreads([&input](char* buf, std::size_t size) { return input.read(buf, size); },
                          listRules(options).read, threads);
  n = static_cast<std::int32_t>(values.size());
  d = std::move(values);
}

void writeList(const Options& options) {
  enlargePipe(STDOUT_FILENO);
  const std::span<const std::int32_t> values = std::span(d).first(static_cast<std::size_t>(n));
  writeValuesOnThreads(STDOUT_FILENO, values, listRules(options).write,
                       threadCount(options.threads));
}

}  // namespace catorder
