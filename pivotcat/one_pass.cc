#include "pivotcat/one_pass.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/io/fd_io.h"
#include "core/io/file_reader.h"
#include "core/io/input_files.h"
#include "core/io/parallel_writer.h"
#include "core/order/written_order.h"
#include "core/sort/counting_sort.h"
#include "core/sort/radix_sort.h"
#include "core/threads/crew.h"
#include "core/threads/prefault.h"
#include "core/threads/thread_count.h"

namespace catorder {
namespace {

// The sample taken from each range before the scans, and the least that tells anything.
constexpr std::size_t kSampleBytes = std::size_t{16} << 10;
constexpr std::size_t kMinSample = 256;
// The values laid out from their keys at a time, for the writer (4 MiB).
constexpr std::size_t kWriteValues = std::size_t{1} << 20;

// The first digit, the keys' top bits, that makes the buckets: as many bits as keep a bucket of a
// uniform list near 2048 keys, from 12 (4096 buckets) to 16.
struct TopDigit {
  int bits = 12;
  [[nodiscard]] std::size_t buckets() const { return std::size_t{1} << bits; }
  [[nodiscard]] std::size_t of(std::uint64_t key) const {
    return static_cast<std::size_t>(key >> (64 - bits));
  }
};

TopDigit topDigitFor(std::uint64_t values) {
  return {std::clamp(static_cast<int>(std::bit_width(values >> 11)), 12, 16)};
}

// The keys of the whole list, bucket after bucket, and where each bucket begins.
struct Buckets {
  std::unique_ptr<std::uint64_t[]> keys;
  TopDigit digit;
  std::vector<std::size_t> bounds;  // digit.buckets() + 1
  std::size_t largest = 0;
};

// Counts each range's keys by bucket, then scans again and drops each key at its place: the
// ranges' keys of a bucket in the ranges' order, so the same on any number of threads. nullopt
// when the list is not plain, its count does not match, or a bucket is too large for the cache.
// The first scan: each range's keys counted by bucket into next, and the list's length and span.
struct Counted {
  std::vector<std::size_t> ranges;  // each range's values
  std::size_t total = 0;
  std::int32_t low = std::numeric_limits<std::int32_t>::max();
  std::int32_t high = std::numeric_limits<std::int32_t>::min();
};

std::optional<Counted> countBuckets(RangedScan& scan, TopDigit digit,
                                    std::vector<std::uint32_t>& next) {
  const std::size_t ranges = scan.ranges();
  std::vector<std::int32_t> lows(ranges, std::numeric_limits<std::int32_t>::max());
  std::vector<std::int32_t> highs(ranges, std::numeric_limits<std::int32_t>::min());
  auto counts = scan.scan([&](std::size_t range, const std::int32_t* values, std::size_t size) {
    std::uint32_t* const counted = next.data() + range * digit.buckets();
    std::int32_t low = lows[range];
    std::int32_t high = highs[range];
    for (std::size_t i = 0; i < size; ++i) {
      ++counted[digit.of(writtenOrderKey(values[i]))];
      low = std::min(low, values[i]);
      high = std::max(high, values[i]);
    }
    lows[range] = low;
    highs[range] = high;
  });
  if (!counts) return std::nullopt;
  Counted counted;
  for (std::size_t range = 0; range < ranges; ++range) {
    counted.total += (*counts)[range];
    counted.low = std::min(counted.low, lows[range]);
    counted.high = std::max(counted.high, highs[range]);
  }
  counted.ranges = std::move(*counts);
  return counted;
}

// The second scan: each key dropped at its range's next place in its bucket. False when the file
// no longer holds what the first scan counted (it changed between the two): no key goes past its
// range's places.
bool placeKeys(RangedScan& scan, TopDigit digit, std::uint64_t* keys,
               std::vector<std::uint32_t>& next, const std::vector<std::uint32_t>& end,
               const std::vector<std::size_t>& counts) {
  std::vector<char> changed(scan.ranges(), 0);
  const auto again =
      scan.scan([&](std::size_t range, const std::int32_t* values, std::size_t size) {
        std::uint32_t* const place = next.data() + range * digit.buckets();
        const std::uint32_t* const last = end.data() + range * digit.buckets();
        for (std::size_t i = 0; i < size; ++i) {
          const std::uint64_t key = writtenOrderKey(values[i]);
          const std::size_t b = digit.of(key);
          if (place[b] == last[b]) {
            changed[range] = 1;
            continue;
          }
          keys[place[b]++] = key;
        }
      });
  return again == counts && std::find(changed.begin(), changed.end(), 1) == changed.end();
}

std::optional<Buckets> fill(RangedScan& scan, ReadRules rules, Crew& crew, TopDigit digit) {
  const std::size_t count = digit.buckets();
  const std::size_t ranges = scan.ranges();
  std::vector<std::uint32_t> next(ranges * count, 0);
  const std::optional<Counted> counted = countBuckets(scan, digit, next);
  if (!counted) return std::nullopt;
  const std::size_t total = counted->total;
  if (rules.counted ? total != scan.count() : total > static_cast<std::size_t>(kMaxCount)) {
    return std::nullopt;
  }
  // A narrow span is the counting sort's, which orders equivalent values its own way (that shows
  // with a separator).
  if (total == 0 || countingSortPays(counted->low, counted->high, total)) return std::nullopt;
  Buckets buckets;
  buckets.digit = digit;
  buckets.bounds.assign(count + 1, 0);
  // Each range's places in each bucket: from next up to end.
  std::vector<std::uint32_t> end(ranges * count, 0);
  std::size_t at = 0;
  for (std::size_t b = 0; b < count; ++b) {
    buckets.bounds[b] = at;
    for (std::size_t range = 0; range < ranges; ++range) {
      const std::uint32_t inBucket = next[range * count + b];
      next[range * count + b] = static_cast<std::uint32_t>(at);
      at += inBucket;
      end[range * count + b] = static_cast<std::uint32_t>(at);
    }
    buckets.largest = std::max(buckets.largest, at - buckets.bounds[b]);
  }
  buckets.bounds[count] = at;
  if (buckets.largest > radix_sort_detail::kBufferKeys) return std::nullopt;
  buckets.keys = std::make_unique_for_overwrite<std::uint64_t[]>(total);
  adviseHugePages(buckets.keys.get(), total * sizeof(std::uint64_t));
  prefaultInParallel(buckets.keys.get(), total * sizeof(std::uint64_t), crew);
  if (!placeKeys(scan, digit, buckets.keys.get(), next, end, counted->ranges)) return std::nullopt;
  return buckets;
}

// Whether a sample of the values promises a list that the one pass takes: not one for the
// counting sort, and not bunched into a few buckets. A look at some KiB, so that a list that
// goes the usual way is not scanned in full first; the scans themselves decide.
// Returns the first digit for the list, from its expected length.
std::optional<TopDigit> worthAScan(const RangedScan& scan) {
  const std::vector<std::int32_t> sample = scan.sample(kSampleBytes);
  // Without a count, the length is judged by the sample's bytes a value.
  const std::uint64_t expected = scan.count() != 0 || sample.empty()
                                     ? scan.count()
                                     : scan.end() * sample.size() / (kSampleBytes * scan.ranges());
  const TopDigit digit = topDigitFor(expected);
  if (sample.size() < kMinSample) return digit;
  const auto [low, high] = std::minmax_element(sample.begin(), sample.end());
  if (countingSortPays(*low, *high, static_cast<std::size_t>(expected))) return std::nullopt;
  std::vector<std::size_t> buckets(digit.buckets(), 0);
  std::size_t largest = 0;
  for (const std::int32_t value : sample) {
    largest = std::max(largest, ++buckets[digit.of(writtenOrderKey(value))]);
  }
  // The largest bucket's share of the sample, over the whole list, against half a room.
  if (largest * expected > sample.size() * (radix_sort_detail::kBufferKeys / 2)) {
    return std::nullopt;
  }
  return digit;
}

// Sorts each bucket in place, on the crew's threads, each with a room of its own.
void sortBuckets(Buckets& buckets, Crew& crew) {
  std::vector<radix_sort_detail::Room> rooms;
  rooms.reserve(static_cast<std::size_t>(crew.threads()));
  for (int i = 0; i < crew.threads(); ++i)
    rooms.emplace_back(std::max<std::size_t>(buckets.largest, 1));
  crew.forEachPart(buckets.digit.buckets(), [&](std::size_t b, int worker) {
    const std::size_t begin = buckets.bounds[b];
    const std::size_t size = buckets.bounds[b + 1] - begin;
    if (size < 2) return;
    const radix_sort_detail::Room& room = rooms[static_cast<std::size_t>(worker)];
    radix_sort_detail::sortKeys<kOrderKeyDigitBits>(buckets.keys.get() + begin, room.keys(), size,
                                                    room, 1);
  });
}

// Writes the values of the sorted keys, a piece at a time, as one list.
void writeFromKeys(const Buckets& buckets, const WriteRules& rules, Crew& crew) {
  const std::size_t total = buckets.bounds.back();
  const std::size_t pieceValues = std::min(total, kWriteValues);
  const auto values =
      std::make_unique_for_overwrite<std::int32_t[]>(std::max<std::size_t>(pieceValues, 1));
  const std::size_t slices = static_cast<std::size_t>(crew.threads());
  for (std::size_t from = 0; from < total; from += kWriteValues) {
    const std::size_t size = std::min(kWriteValues, total - from);
    crew.forEachPart(slices, [&](std::size_t slice, int /*worker*/) {
      for (std::size_t i = size * slice / slices; i < size * (slice + 1) / slices; ++i) {
        values[i] = valueOfWrittenOrderKey(buckets.keys[from + i]);
      }
    });
    if (from > 0 && !rules.separator.empty()) writeAll(STDOUT_FILENO, rules.separator);
    WriteRules pieceRules = rules;
    pieceRules.newline = rules.newline && from + size == total;
    writeValuesInParallel(STDOUT_FILENO, std::span<const std::int32_t>(values.get(), size),
                          pieceRules, crew);
  }
}

}  // namespace

bool arrangeFileInOnePass(const Options& options, FileRanges sizes) {
  const int threads = threadCount(options.threads);
  if (threads < 2 || options.narrow) return false;
  const ListRules rules = listRules(options);
  InputFiles input(options.files);
  const int fd = input.soleFile();
  // Short inputs are not worth starting the threads for.
  if (fd < 0 || !RangedScan::mayTake(fd, rules.read, sizes)) return false;
  Crew crew(threads);
  if (crew.threads() < 2) return false;
  RangedScan scan(fd, rules.read, crew, sizes);
  if (!scan.ready()) return false;
  const std::optional<TopDigit> digit = worthAScan(scan);
  if (!digit) return false;
  std::optional<Buckets> buckets;
  try {
    buckets = fill(scan, rules.read, crew, *digit);
    if (!buckets) return false;
    sortBuckets(*buckets, crew);
  } catch (const std::bad_alloc&) {
    // Nothing is consumed or written yet: the list goes the usual way, whose threads take only
    // the memory that is there.
    return false;
  }
  // Where one thread leaves standard input: after the last value without --strict, else at the
  // end that it read to.
  if (fd == STDIN_FILENO) {
    const std::uint64_t consumed =
        rules.read.counted && !rules.read.strict ? scan.valuesEnd() : scan.end();
    static_cast<void>(::lseek(fd, static_cast<off_t>(consumed), SEEK_SET));
  }
  writeFromKeys(*buckets, rules.write, crew);
  return true;
}

}  // namespace catorder
