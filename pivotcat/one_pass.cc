#include "pivotcat/one_pass.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/file_reader.h"
#include "core/io/input_files.h"
#include "core/order/written_order.h"
#include "core/sort/radix_sort.h"
#include "core/threads/crew.h"
#include "core/threads/thread_count.h"
#include "pivotcat/bucket_blocks.h"
#include "pivotcat/bucket_writer.h"
#include "pivotcat/pass_rules.h"

namespace catorder {
namespace {

// What the sample promises: the first digit, and the values expected (without a count, judged
// by the sample's bytes a value).
struct Judged {
  TopDigit digit;
  std::uint64_t expected = 0;
};

// Whether a sample of the values promises a list that the one pass takes: not one for the
// counting sort, and not bunched into a few buckets. A look at some KiB, so that a list that
// goes the usual way is not scanned first; the scan itself decides.
std::optional<Judged> worthAScan(const RangedScan& scan) {
  const RangedScan::Sample sample = scan.spreadSample();
  Judged judged;
  judged.expected = sample.expected;
  judged.digit = topDigitFor(judged.expected);
  if (sample.values.size() < kMinSample) return judged;
  if (samplePromisesANarrowSpan(sample.values, judged.expected)) return std::nullopt;
  std::vector<std::size_t> buckets(judged.digit.buckets(), 0);
  std::size_t largest = 0;
  for (const std::int32_t value : sample.values) {
    largest = std::max(largest, ++buckets[judged.digit.of(writtenOrderKey(value))]);
  }
  // The largest bucket's share of the sample, over the whole list, against half a room.
  if (largest * judged.expected > sample.values.size() * (radix_sort_detail::kBufferKeys / 2)) {
    return std::nullopt;
  }
  return judged;
}

// The list scanned once into the buckets of its keys, and the buckets' sizes; nullptr when the
// list is not plain, its count does not match, its span is the counting sort's, or a bucket is
// too large for the cache.
struct Filled {
  std::unique_ptr<BucketBlocks> blocks;
  std::vector<std::size_t> sizes;
};

std::optional<Filled> fill(RangedScan& scan, ReadRules rules, const Judged& judged) {
  Filled filled;
  filled.blocks = std::make_unique<BucketBlocks>(judged.digit, scan.ranges(),
                                                 roomForList(scan, rules, judged.expected));
  BucketBlocks& blocks = *filled.blocks;
  const auto counts = scan.scan([&blocks](std::size_t range, const std::int32_t* values,
                                          std::size_t size) { blocks.add(range, values, size); });
  if (!counts || !blocks.complete()) return std::nullopt;
  const std::size_t total = blocks.total();
  if (!passTakesTheList(scan, rules, total, blocks.low(), blocks.high())) return std::nullopt;
  filled.sizes = blocks.sizes();
  if (*std::max_element(filled.sizes.begin(), filled.sizes.end()) >
      radix_sort_detail::kBufferKeys) {
    return std::nullopt;
  }
  return filled;
}

}  // namespace

bool arrangeFileInOnePass(const Options& options, FileRanges sizes) {
  if (threadCount(options.threads) < 2 || options.narrow) return false;
  const ListRules rules = listRules(options);
  InputFiles input(options.files);
  const int fd = input.soleRegularFile();
  // Short inputs are not worth starting the threads for.
  if (sizes.minValues == 0) sizes.minValues = kMinOnePassValues;
  if (fd < 0 || !RangedScan::mayTake(fd, rules.read, sizes)) return false;
  // A file too short for two threads is the one-thread pass's.
  const int threads = passThreads(threadCount(options.threads), fd, sizes);
  if (threads < 2) return false;
  Crew crew(threads);
  if (crew.threads() < 2) return false;
  RangedScan scan(fd, rules.read, crew, sizes);
  if (!scan.ready()) return false;
  const std::optional<Judged> judged = worthAScan(scan);
  if (!judged) return false;
  std::optional<Filled> filled;
  std::optional<BucketWriter> writer;
  try {
    filled = fill(scan, rules.read, *judged);
    if (!filled) return false;
    // As every writer of the list: a pipe takes the text in fewer, larger writes, and the
    // writer sizes its parts by the pipe.
    enlargePipe(STDOUT_FILENO);
    writer.emplace(*filled->blocks, std::move(filled->sizes), STDOUT_FILENO, rules.write, crew);
  } catch (const std::bad_alloc&) {
    // Nothing is consumed or written yet: the list goes the usual way, whose threads take only
    // the memory that is there.
    return false;
  }
  scan.leaveOffsetAfterList(rules.read);
  writer->write();
  return true;
}

}  // namespace catorder
