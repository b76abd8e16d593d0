#include "core/number_list.h"

#include <unistd.h>

#include <cstddef>
#include <span>
#include <utility>

#include "core/fd_io.h"
#include "core/list_reader.h"
#include "core/list_writer.h"

namespace catorder {

std::int32_t n = 0;
std::vector<std::int32_t> d;

void readList() {
  std::vector<std::int32_t> values =
      readValues([](char* buf, std::size_t size) { return readSome(STDIN_FILENO, buf, size); });
  n = static_cast<std::int32_t>(values.size());
  d = std::move(values);
}

void writeList() { writeValues(STDOUT_FILENO, std::span(d).first(static_cast<std::size_t>(n))); }

}  // namespace catorder
