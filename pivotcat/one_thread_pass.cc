#include "pivotcat/one_thread_pass.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/input_files.h"
#include "core/io/list_writer.h"
#include "core/io/output_text.h"
#include "core/order/written_order.h"
#include "core/sort/radix_sort.h"
#include "core/threads/crew.h"
#include "core/threads/thread_count.h"
#include "pivotcat/in_order_pass.h"
#include "pivotcat/key_buckets.h"
#include "pivotcat/key_lanes.h"
#include "pivotcat/pass_rules.h"

namespace catorder {
namespace {

// The values whose text is laid out at a time: their keys and values stay in cache.
constexpr std::size_t kValuesPerLayOut = std::size_t{1} << 14;

// How the sample says the list is best taken: into buckets, or written as it stands (a list in
// written order); with the values that it promises.
struct Judged {
  bool inOrder = false;
  std::uint64_t expected = 0;
  bool finer = true;  // the buckets' (KeyBuckets::bucketOf): a sample with negative values
};

// What a sample of the list promises, or nullopt when it promises a list for the counting sort
// or one bunched into a few buckets: a look at some KiB, so that a list that goes the usual way
// is not parsed twice, but for a few that the sample does not show.
std::optional<Judged> worthAScan(const RangedScan& scan) {
  const RangedScan::Sample sample = scan.spreadSample();
  if (sample.values.size() < kMinSample) return Judged{.expected = sample.expected};
  if (samplePromisesANarrowSpan(sample.values, sample.expected)) return std::nullopt;
  // A sample in written order, in the file's order, promises a list in order, which is written
  // as it stands, without a sort.
  if (inWrittenOrder(sample.values)) return Judged{.inOrder = true, .expected = sample.expected};
  const bool finer = std::any_of(sample.values.begin(), sample.values.end(),
                                 [](std::int32_t value) { return value < 0; });
  std::vector<std::size_t> buckets(KeyBuckets::kBuckets, 0);
  std::size_t largest = 0;
  for (const std::int32_t value : sample.values) {
    largest = std::max(largest, ++buckets[KeyBuckets::bucketOf(writtenOrderKey(value), finer)]);
  }
  // The largest bucket's share of the sample, over the whole list, against three quarters of a
  // room: a larger bucket would sort in the cache, but one too large for it takes the list the
  // usual way after all, parsed a second time.
  if (largest * sample.expected > sample.values.size() * (radix_sort_detail::kBufferKeys / 4 * 3)) {
    return std::nullopt;
  }
  return Judged{.expected = sample.expected, .finer = finer};
}

// The list parsed once into the buckets of its keys; nullptr when the list is not plain, its
// count does not match, its span is the counting sort's, or a bucket is too large for the cache.
std::unique_ptr<KeyBuckets> fill(RangedScan& scan, ReadRules rules, const Judged& judged) {
  auto buckets =
      std::make_unique<KeyBuckets>(roomForList(scan, rules, judged.expected), judged.finer);
  KeyBuckets& keys = *buckets;
  const auto counts = scan.scan([&keys](std::size_t /*range*/, const std::int32_t* values,
                                        std::size_t size) { keys.add(values, size); });
  if (!counts || !keys.complete()) return nullptr;
  const std::size_t total = keys.total();
  if (!passTakesTheList(scan, rules, total, keys.low(), keys.high())) return nullptr;
  for (std::size_t b = 0; b < KeyBuckets::kBuckets; ++b) {
    if (keys.size(b) > radix_sort_detail::kBufferKeys) return nullptr;
  }
  return buckets;
}

// What the writing holds, all of it taken before the first byte is written: a room to sort a
// bucket in, the values of a run of buckets, and the buffer for their text.
struct Writing {
  Writing(std::size_t largestBucket, int fd)
      : room(std::max<std::size_t>(largestBucket, 1)),
        capacity(kValuesPerLayOut + largestBucket),
        values(std::make_unique_for_overwrite<std::int32_t[]>(capacity)),
        textBytes(outputBufferSize(fd)),
        text(std::make_unique_for_overwrite<char[]>(textBytes)) {}
  radix_sort_detail::Room room;
  std::size_t capacity;
  std::unique_ptr<std::int32_t[]> values;
  std::size_t textBytes;
  std::unique_ptr<char[]> text;
};

// Sorts each bucket and writes the text of all, in written order, as writeValues would.
void writeBuckets(const KeyBuckets& keys, Writing& writing, int fd, const WriteRules& rules) {
  TextBuffer out(std::span(writing.text.get(), writing.textBytes), fd);
  char* cursor = out.begin();
  const radix_sort_detail::Room& room = writing.room;
  std::int32_t* const values = writing.values.get();
  std::size_t held = 0;
  bool first = true;
  for (std::size_t b = 0; b < KeyBuckets::kBuckets; ++b) {
    if (b + 1 < KeyBuckets::kBuckets) keys.prefetch(b + 1);
    const std::size_t size = keys.keysOf(b, room.keys());
    sortBucketKeys(room, size);
    valuesOfWrittenOrderKeys(room.keys(), size, values + held);
    held += size;
    const bool last = b + 1 == KeyBuckets::kBuckets;
    if (held >= kValuesPerLayOut || last) {
      cursor = layOutValues(out, cursor, std::span<const std::int32_t>(values, held), rules,
                            {.first = first, .last = last});
      first = first && held == 0;
      held = 0;
    }
  }
  out.handOn(cursor);
}

}  // namespace

bool arrangeFileOnOneThread(const Options& options, FileRanges sizes) {
  if (options.narrow) return false;
  const ListRules rules = listRules(options);
  InputFiles input(options.files);
  const int fd = input.soleRegularFile();
  if (sizes.minValues == 0) sizes.minValues = kMinOnePassValues;
  if (fd < 0 || !RangedScan::mayTake(fd, rules.read, sizes)) return false;
  // On threads, a file too short to give two of them their share is this pass's too.
  if (passThreads(threadCount(options.threads), fd, sizes) != 1) return false;
  // A crew of the calling thread alone: the ranges are read one after another, in the file's
  // order.
  Crew crew(1);
  RangedScan scan(fd, rules.read, crew, sizes);
  if (!scan.ready()) return false;
  const std::optional<Judged> judged = worthAScan(scan);
  if (!judged) return false;
  if (judged->inOrder) return writeFileInOrder(scan, rules, judged->expected);
  std::unique_ptr<KeyBuckets> keys;
  std::optional<Writing> writing;
  try {
    keys = fill(scan, rules.read, *judged);
    if (!keys) return false;
    std::size_t largest = 0;
    for (std::size_t b = 0; b < KeyBuckets::kBuckets; ++b)
      largest = std::max(largest, keys->size(b));
    // As every writer of the list: a pipe takes the text in fewer, larger writes.
    enlargePipe(STDOUT_FILENO);
    writing.emplace(largest, STDOUT_FILENO);
  } catch (const std::bad_alloc&) {
    // Nothing is consumed or written yet: the list goes the usual way.
    return false;
  }
  scan.leaveOffsetAfterList(rules.read);
  writeBuckets(*keys, *writing, STDOUT_FILENO, rules.write);
  return true;
}

}  // namespace catorder
