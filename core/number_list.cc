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
  const BlockReader read = [&input](char* buf, std::size_t size) { return input.read(buf, size); };
  const ReadRules rules = listRules(options).read;
  // In sequence, also from a regular file: the lists that come here (those that the one pass
  // leaves, and --narrow's) were read 15 to 22 per cent sooner so than in ranges of the file.
  std::uint64_t consumed = 0;
  std::vector<std::int32_t> values;
  try {
    values = readValuesOnThreads(read, rules, threads, &consumed);
  } catch (...) {
    input.giveBackStandardInput();
    throw;
  }
  // Whatever the number of threads, a seekable standard input is left where the list ends.
  input.leaveStandardInputAt(consumed);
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
