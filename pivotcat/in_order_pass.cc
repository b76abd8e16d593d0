#include "pivotcat/in_order_pass.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "core/io/fd_io.h"
#include "core/io/list_writer.h"
#include "core/io/output_text.h"
#include "core/sort/radix_sort.h"
#include "pivotcat/pass_rules.h"
#include "pivotcat/step_list.h"

namespace catorder {
namespace {

// The values as the parse hands them over, and whether they are in written order, judged while
// each run of them is still in cache.
struct InOrderList {
  explicit InOrderList(std::size_t size) : values(size), room(size) {}

  StepList values;
  std::size_t room;
  std::size_t total = 0;
  bool inOrder = true;

  void take(const std::int32_t* run, std::size_t size) {
    // Once out of order, or past its room, the list goes the usual way: the rest is only counted.
    if (size == 0 || !inOrder || total + size > room) {
      inOrder = inOrder && size == 0;
      total += size;
      return;
    }
    // The seam with the run before, then the run itself.
    if (total > 0) {
      const std::array<std::int32_t, 2> seam = {last, run[0]};
      inOrder = inWrittenOrder(seam);
    }
    inOrder = inOrder && inWrittenOrder({run, size});
    values.append({run, size});
    last = run[size - 1];
    total += size;
  }

  std::int32_t last = 0;  // the last value taken, for the seam with the next run
};

// The list parsed once, or nullopt when the usual way would not write it as it stands: plain,
// as many values as the count says (or no more than a list may hold), in written order, and no
// span for the counting sort, which orders equivalent values its own way.
std::optional<InOrderList> parse(RangedScan& scan, ReadRules rules, std::uint64_t expected) {
  InOrderList list(roomForList(scan, rules, expected));
  const auto counts = scan.scan([&list](std::size_t /*range*/, const std::int32_t* values,
                                        std::size_t size) { list.take(values, size); });
  if (!counts || !list.inOrder) return std::nullopt;
  if (!passTakesTheList(scan, rules, list.total, list.values.low(), list.values.high())) {
    return std::nullopt;
  }
  return list;
}

}  // namespace

bool writeFileInOrder(RangedScan& scan, const ListRules& rules, std::uint64_t expected) {
  std::optional<InOrderList> list;
  try {
    list = parse(scan, rules.read, expected);
    if (!list) return false;
  } catch (const std::bad_alloc&) {
    // Nothing is consumed or written yet: the list goes the usual way.
    return false;
  }
  scan.leaveOffsetAfterList(rules.read);
  // As every writer of the list: a pipe takes the text in fewer, larger writes.
  enlargePipe(STDOUT_FILENO);
  const std::size_t size = outputBufferSize(STDOUT_FILENO);
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  TextBuffer out(std::span(buffer.get(), size), STDOUT_FILENO);
  char* cursor = out.begin();
  bool first = true;
  list->values.forEachRun([&](std::span<const std::int32_t> run, bool last) {
    cursor = layOutValues(out, cursor, run, rules.write, {.first = first, .last = last});
    first = false;
  });
  out.handOn(cursor);
  return true;
}

}  // namespace catorder
