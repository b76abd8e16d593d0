#ifndef CATORDER_PIVOTCAT_BUCKET_BLOCKS_H_
#define CATORDER_PIVOTCAT_BUCKET_BLOCKS_H_

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/threads/prefault.h"

namespace catorder {

// The first digit of the written-order keys, their top bits, that makes the one pass's buckets:
// as many bits as keep a bucket of a uniform list near 2048 keys, from 12 (4096 buckets) to 16.
struct TopDigit {
  int bits = 12;
  [[nodiscard]] std::size_t buckets() const { return std::size_t{1} << bits; }
  [[nodiscard]] std::size_t of(std::uint64_t key) const {
    return static_cast<std::size_t>(key >> (64 - bits));
  }
};

[[nodiscard]] inline TopDigit topDigitFor(std::uint64_t values) {
  return {std::clamp(static_cast<int>(std::bit_width(values >> 11)), 12, 16)};
}

// A list's values dropped into the buckets of their keys' top digit as the ranges of a file
// are scanned, each range on a thread of its own: so that the text is parsed once and no
// second array of the list is needed. Each range keeps a chain of blocks of 16 values (a cache
// line) for each bucket, taken from one pool in chunks; a bucket is the chains of the ranges in
// their order, each in the order of its values, so the same on any number of ranges. Holds
// 4 bytes a value and at most a partly filled block for each range and bucket.
class BucketBlocks {
 public:
  static constexpr std::size_t kBlockValues = 16;

  // Room for `values` values in `ranges` ranges; beyond that the list is not complete().
  // Each range first fills a home of its own, a range's share of the values; with homes
  // false none has a home, and every range takes its blocks from the pool in chunks, so that
  // the values find room however unevenly the ranges take them. Throws std::bad_alloc.
  BucketBlocks(TopDigit digit, std::size_t ranges, std::size_t values, bool homes = true);
  BucketBlocks(const BucketBlocks&) = delete;
  BucketBlocks& operator=(const BucketBlocks&) = delete;
  ~BucketBlocks();

  // Maps the blocks' pages on threads of their own, in the order in which ranges without homes
  // take them, until stopMapping(), where they are huge pages: for values that come no faster
  // than a pipe brings them, so that the adds, which the threads make in step, do not wait for
  // a huge page to be cleared.
  void mapAhead();
  void stopMapping() { mapping_.reset(); }

  // Drops the next values of a range into their buckets. Called by one thread at a time for a
  // range, any number of ranges at once.
  void add(std::size_t range, const std::int32_t* values, std::size_t size);

  // After the adds: whether every value found a place, and the values, their span and their
  // buckets' sizes (sizes() has digit().buckets() entries).
  [[nodiscard]] bool complete() const;
  [[nodiscard]] std::size_t total() const;
  [[nodiscard]] std::int32_t low() const;
  [[nodiscard]] std::int32_t high() const;
  [[nodiscard]] std::vector<std::size_t> sizes() const;
  [[nodiscard]] TopDigit digit() const { return digit_; }

  // Writes the keys of bucket b's values into keys, in the ranges' order, and returns how many.
  std::size_t keysOf(std::size_t b, std::uint64_t* keys) const;
  // Writes bucket b's values themselves into values, in the ranges' order, and returns how many:
  // for a list that goes on another way, when a bucket turns out too large for the cache.
  std::size_t valuesOf(std::size_t b, std::int32_t* values) const;
  // Asks the processor to fetch the first blocks of bucket b, ahead of keysOf(b).
  void prefetch(std::size_t b) const;

  // The most ranges there may be.
  static constexpr std::size_t kMaxLanes = 64;

 private:
  struct alignas(64) Block {
    std::int32_t values[kBlockValues];
  };
  // Where a range's chain for a bucket stands: its values, and the block that takes the next.
  struct Tail {
    std::uint32_t count = 0;
    std::uint32_t block = 0;
  };
  struct alignas(64) Lane {
    std::vector<Tail> tails;
    std::vector<std::uint32_t> heads;
    std::uint32_t next = 0;  // the lane's next free block, up to chunkEnd
    std::uint32_t chunkEnd = 0;
    std::size_t values = 0;
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = std::numeric_limits<std::int32_t>::min();
    bool full = false;  // met a value that found no block
  };
  static constexpr std::uint32_t kNoBlock = std::numeric_limits<std::uint32_t>::max();

  std::uint32_t newBlock(Lane& lane);

  const TopDigit digit_;
  std::size_t blocks_ = 0;
  std::unique_ptr<Block[]> pool_;
  std::unique_ptr<std::uint32_t[]> links_;  // each block's successor in its chain
  std::atomic<std::size_t> taken_{0};       // blocks handed out to lanes in chunks
  std::vector<Lane> lanes_;
  std::size_t aheadBlocks_ = 0;  // what mapAhead() maps: none where the pool has small pages
  // Last, so that its threads are joined before the pool goes.
  std::optional<PrefaultInBackground> mapping_;
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_BUCKET_BLOCKS_H_
