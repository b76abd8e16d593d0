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
#include "core/sort/radix_sort.h"
#include "core/threads/prefault.h"
#include "pivotcat/pass_rules.h"

namespace catorder {
namespace {

// The values as the parse hands them over, and what the usual way would look at them for,
// judged while each run of them is still in cache: whether they are in written order, and their
// span.
struct InOrderList {
  explicit InOrderList(std::size_t size)
      : values(std::make_unique_for_overwrite<std::int32_t[]>(size)), room(size) {}

  std::unique_ptr<std::int32_t[]> values;
  std::size_t room;
  std::size_t total = 0;
  bool inOrder = true;
  std::int32_t low = 0;
  std::int32_t high = 0;

  // The values whose pages are mapped ahead of the parse, a step at a time: in one call a step,
  // rather than a fault a page as the values reach them, and no further than a list that turns
  // out not to be in order has come.
  static constexpr std::size_t kMapStep = std::size_t{1} << 21;
  std::size_t mapped = 0;

  // Where the next run is parsed to: in place, while the list has room for all it may hold.
  std::int32_t* place(std::size_t most) {
    if (!inOrder || total + most > room) return nullptr;
    if (total + most > mapped) {
      const std::size_t to = std::min(room, std::max(total + most, mapped + kMapStep));
      prefault(values.get() + mapped, (to - mapped) * sizeof(std::int32_t));
      mapped = to;
    }
    return values.get() + total;
  }

  void take(const std::int32_t* run, std::size_t size) {
    // Once out of order, or past its room, the list goes the usual way: the rest is only counted.
    if (size == 0 || !inOrder || total + size > room) {
      inOrder = inOrder && size == 0;
      total += size;
      return;
    }
    std::int32_t* const at = values.get() + total;
    if (run != at) std::copy_n(run, size, at);
    if (total == 0) low = high = at[0];
    // The seam with the run before, then the run itself, from the copy just made.
    inOrder = inWrittenOrder({at - (total == 0 ? 0 : 1), size + (total == 0 ? 0 : 1)});
    // Plain minimum and maximum, which the compiler turns into vector instructions.
    std::int32_t least = low;
    std::int32_t most = high;
    for (std::size_t i = 0; i < size; ++i) {
      least = std::min(least, at[i]);
      most = std::max(most, at[i]);
    }
    low = least;
    high = most;
    total += size;
  }
};

// The list parsed once, or nullopt when the usual way would not write it as it stands: plain,
// as many values as the count says (or no more than a list may hold), in written order, and no
// span for the counting sort, which orders equivalent values its own way.
std::optional<InOrderList> parse(RangedScan& scan, ReadRules rules, std::uint64_t expected) {
  InOrderList list(roomForList(scan, rules, expected));
  const auto counts =
      scan.scan([&list](std::size_t /*range*/, const std::int32_t* values,
                        std::size_t size) { list.take(values, size); },
                [&list](std::size_t /*range*/, std::size_t most) { return list.place(most); });
  if (!counts || !list.inOrder) return std::nullopt;
  const std::size_t total = list.total;
  if (!passTakesTheList(scan, rules, total, list.low, list.high)) return std::nullopt;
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
  writeValues(STDOUT_FILENO, std::span<const std::int32_t>(list->values.get(), list->total),
              rules.write);
  return true;
}

}  // namespace catorder
