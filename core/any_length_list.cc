// core: the programs' frame: the number list and the list of any length, read and written.
#include "core/any_length_list.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "core/io/fd_io.h"
#include "core/io/input_files.h"
#include "core/io/long_reader.h"
#include "core/io/long_writer.h"
#include "core/io/parallel_long_reader.h"
#include "core/threads/thread_count.h"

namespace catorder {

LongList readLongList(const Options& options) {
  // As readList: read ahead unless the run has one thread.
  InputFiles input(options.files, threadCount(options.threads) > 1);
  std::uint64_t consumed = 0;
  LongList list;
  const CrewBlockReader readOnCrew = [&input](char* buf, std::size_t size, Crew& crew) {
    return input.readOnCrew(buf, size, crew);
  };
  try {
    list = readLongValuesOnThreads(
        [&input](char* buf, std::size_t size) { return input.read(buf, size); },
        listRules(options).read, threadCount(options.threads), &consumed, &readOnCrew);
  } catch (...) {
    input.giveBackStandardInput();
    throw;
  }
  // As readList: a seekable standard input is left where the list ends.
  input.leaveStandardInputAt(consumed);
  return list;
}

void writeLongList(const LongList& list, const Options& options) {
  enlargePipe(STDOUT_FILENO);
  writeLongValuesOnThreads(STDOUT_FILENO, list, listRules(options).write,
                           threadCount(options.threads));
}

}  // namespace catorder
