#include "pivotcat/count_pass.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/failure.h"
#include "core/io/fd_io.h"
#include "core/io/input_files.h"
#include "core/io/list_reader.h"
#include "core/io/list_writer.h"
#include "core/io/parallel_writer.h"
#include "core/sort/counting_sort.h"
#include "core/threads/crew.h"
#include "core/threads/thread_count.h"
#include "pivotcat/pass_rules.h"
#include "pivotcat/value_counts.h"

namespace catorder {
namespace {

// The first look, on one thread: a few windows spread over the file, which show a wide span
// whatever the order of the values (64 windows hold 256 values of any length). Then the full
// sample.
constexpr std::size_t kFirstLookWindows = 64;
constexpr std::size_t kFirstLookValuesPerWindow = 16;
// The ranges a thread: a list counted so fast is held up by any thread that the machine's other
// work delays, unless the other threads can take over its ranges.
constexpr std::size_t kRangesPerThread = 4;

// Files shorter than this, or counted lists shorter than that, go the usual way. Counting
// straight from the text holds no list of the values, which the usual way reads whole and counts
// after: 10^6 values below 10^4 (4.9 MB) and of a hundred values (2.9 MB) took 0.77 to 0.86 and
// 0.75 of the usual way's time, on one thread as on the default threads, 3 * 10^5 values below
// 10^4 (1.5 MB) 0.93 to 0.99; the first look at a list that is not narrow (64 small reads) was
// lost in the noise of 3 * 10^5 nine-digit values' runs.
constexpr std::size_t kMinCountedBytes = std::size_t{1} << 20;
constexpr std::size_t kMinCountedValues = std::size_t{1} << 17;

bool promisesANarrowSpan(const RangedScan::Sample& sample) {
  return samplePromisesANarrowSpan(sample.values, sample.expected);
}

// A first look at the values, before any thread is started: most lists that come here are not
// narrow, and tell it there.
bool headPromisesANarrowSpan(int fd, ReadRules rules, FileRanges sizes) {
  Crew one(1);
  sizes.rangesPerThread = 1;
  const RangedScan head(fd, rules, one, sizes);
  return head.ready() &&
         promisesANarrowSpan(head.sample(kFirstLookWindows, kFirstLookValuesPerWindow));
}

// Scans the list into the ranges' counters and sums them; nullopt when the list is not plain,
// its count does not match, or it is not one for the counting sort after all.
std::optional<Counts> countValues(RangedScan& scan, ReadRules rules, const Slots& slots,
                                  Crew& crew) {
  std::vector<RangeCounters> ranges(scan.ranges());
  for (RangeCounters& range : ranges) {
    range.counts.reset(static_cast<std::uint32_t*>(std::calloc(slots.size, sizeof(std::uint32_t))));
    if (!range.counts) throw std::bad_alloc();
  }
  const auto sizes =
      scan.scan([&](std::size_t range, const std::int32_t* values, std::size_t size) {
        countRun(ranges[range], slots, values, size);
      });
  if (!sizes) return std::nullopt;
  if (std::any_of(ranges.begin(), ranges.end(), [](const RangeCounters& r) { return r.outside; })) {
    return std::nullopt;
  }
  std::size_t total = 0;
  for (const std::size_t size : *sizes) total += size;
  // Past these checks no counter can have overflowed: each holds at most the list's length.
  if (rules.counted ? total != scan.count() : total > static_cast<std::size_t>(kMaxCount)) {
    return std::nullopt;
  }
  if (total == 0) return std::nullopt;
  Counts counted = sum(ranges, slots, total, crew);
  const auto high =
      static_cast<std::int32_t>(counted.low + static_cast<std::int64_t>(counted.counts.size()) - 1);
  if (!countingSortPays(counted.low, high, total)) return std::nullopt;
  return counted;
}

// The list's runs from a scan of the file; nullopt when it does not take this path.
std::optional<Runs> runsOfTheList(RangedScan& scan, ReadRules rules, Crew& crew) {
  const RangedScan::Sample sample = scan.spreadSample();
  if (!promisesANarrowSpan(sample)) return std::nullopt;
  const std::optional<Counts> counted = countValues(scan, rules, slotsAround(sample.values), crew);
  if (!counted) return std::nullopt;
  return Runs(countedValuesInWrittenOrder(counted->counts, counted->low));
}

}  // namespace

bool arrangeFileByCounts(const Options& options, FileRanges sizes) {
  if (options.narrow) return false;
  if (sizes.minBytes == 0) sizes.minBytes = kMinCountedBytes;
  if (sizes.minValues == 0) sizes.minValues = kMinCountedValues;
  const ListRules rules = listRules(options);
  InputFiles input(options.files);
  const int fd = input.soleRegularFile();
  if (fd < 0 || !RangedScan::mayTake(fd, rules.read, sizes)) return false;
  if (!headPromisesANarrowSpan(fd, rules.read, sizes)) return false;
  // On one thread as well: the list that the usual way reads whole (40 MB at 10^7 values) and
  // counts after is never held (10^7 values below 10^4 on one thread: 0.07 s against 0.13).
  Crew crew(passThreads(threadCount(options.threads), fd, sizes));
  if (sizes.rangesPerThread == 0) sizes.rangesPerThread = kRangesPerThread;
  RangedScan scan(fd, rules.read, crew, sizes);
  if (!scan.ready()) return false;
  std::optional<Runs> runs;
  try {
    runs = runsOfTheList(scan, rules.read, crew);
  } catch (const std::bad_alloc&) {
    // Nothing is consumed or written yet: the list goes another way.
    return false;
  }
  if (!runs) return false;
  scan.leaveOffsetAfterList(rules.read);
  enlargePipe(STDOUT_FILENO);
  const MakeValues make = [&runs](std::size_t from, std::size_t size, std::int32_t* out) {
    runs->make(from, size, out);
  };
  try {
    writeMadeValuesInParallel(STDOUT_FILENO, runs->size(), make, runs->longestText(), rules.write,
                              crew);
  } catch (const std::bad_alloc&) {
    // As the usual way names a lack of memory past reading.
    throw listOutOfMemory(runs->size());
  }
  return true;
}

}  // namespace catorder
