#ifndef CATORDER_PIVOTCAT_KEY_BUCKETS_H_
#define CATORDER_PIVOTCAT_KEY_BUCKETS_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/order/written_order.h"

namespace catorder {

// A list's values dropped into buckets by the top bits of their written-order keys
// (core/order/written_order.h) as the text is parsed, on one thread, and each bucket's keys
// given for its sort. A bucket is a chain of blocks of 256 values (1 KiB) taken in turn from one
// pool, in the order of its values: few links to follow, each block read in sequence. The keys
// are made in lanes (pivotcat/key_lanes.h), once to drop each value and again as a bucket is
// read: kept as keys, twice the size, the list took half again as many page faults as the
// whole run had otherwise, and the fill and the reading each moved twice the bytes, for more
// than the keys cost to make again (10^7 values on one thread: 0.89 of the time). Holds 4 bytes
// a value and at most a partly filled block a bucket (7.5 MiB).
class KeyBuckets {
 public:
  // The keys of the non-negative values spread over seven eighths of the key range, those of the
  // negative values over the last eighth. A bucket is the top 12 bits of a key; for a list with
  // negative values (finer), the top 15 bits of theirs, so that the negative half of a list of
  // either sign is not crowded into an eighth of the buckets, each eight times as large. A list
  // without them is spared the choice for each key.
  static constexpr int kBits = 12;
  static constexpr int kNegativeBits = 3;
  static constexpr std::size_t kNonNegativeBuckets = (std::size_t{7} << kBits) / 8;
  static constexpr std::size_t kNegativeBuckets = std::size_t{1} << (kBits - 3 + kNegativeBits);
  static constexpr std::size_t kBuckets = kNonNegativeBuckets + kNegativeBuckets;
  static constexpr std::size_t kBlockValues = 256;

  // Ascends with the key.
  [[nodiscard]] static std::size_t bucketOf(std::uint64_t key, bool finer) {
    return finer ? finerBucketOf(key, written_order_detail::keyFlip()) : key >> (64 - kBits);
  }
  // flip: written_order_detail::keyFlip(), read once by a caller that asks for many keys.
  [[nodiscard]] static std::size_t finerBucketOf(std::uint64_t key, std::uint64_t flip) {
    // In the forms' rank the negative values' keys lie below kNonNegativeBase, the first eighth.
    const std::uint64_t rank = key ^ flip;
    const auto negative = static_cast<std::size_t>(rank >> (64 - kBits - kNegativeBits));
    const auto nonNegative =
        static_cast<std::size_t>(rank >> (64 - kBits)) - kNonNegativeBuckets / 7 + kNegativeBuckets;
    const std::size_t ranked = rank < order_key_detail::kNonNegativeBase ? negative : nonNegative;
    return flip == 0 ? ranked : kBuckets - 1 - ranked;
  }

  // Room for `values` values; beyond that the list is not complete(). finer: see bucketOf.
  // Throws std::bad_alloc.
  KeyBuckets(std::size_t values, bool finer);
  KeyBuckets(const KeyBuckets&) = delete;
  KeyBuckets& operator=(const KeyBuckets&) = delete;
  ~KeyBuckets();

  // Drops the next values into their buckets.
  void add(const std::int32_t* values, std::size_t size);

  // After the adds: whether every value found a place, and the values, their span and the
  // buckets' sizes.
  [[nodiscard]] bool complete() const { return !full_; }
  [[nodiscard]] std::size_t total() const { return total_; }
  [[nodiscard]] std::int32_t low() const { return low_; }
  [[nodiscard]] std::int32_t high() const { return high_; }
  [[nodiscard]] std::size_t size(std::size_t b) const { return tails_[b].count; }

  // Writes the keys of bucket b's values into keys, in the order of the values, and returns how
  // many.
  std::size_t keysOf(std::size_t b, std::uint64_t* keys) const;
  // Asks the processor to fetch the first block of bucket b, ahead of keysOf(b).
  void prefetch(std::size_t b) const;

 private:
  struct Tail {
    std::uint32_t count = 0;
    std::uint32_t block = 0;  // the block that takes the next value, once count is not 0
  };
  static constexpr std::uint32_t kNoBlock = std::numeric_limits<std::uint32_t>::max();

  // Asks the processor to fetch the whole of a block.
  void fetch(std::uint32_t block) const;

  template <bool kFiner>
  void addValues(const std::int32_t* values, std::size_t size);

  std::size_t blocks_ = 0;
  std::size_t next_ = 0;  // the pool's next free block
  std::unique_ptr<std::int32_t[]> pool_;
  std::unique_ptr<std::uint32_t[]> links_;  // each block's successor in its chain
  std::vector<Tail> tails_;
  std::vector<std::uint32_t> heads_;
  std::size_t total_ = 0;
  std::int32_t low_ = std::numeric_limits<std::int32_t>::max();
  std::int32_t high_ = std::numeric_limits<std::int32_t>::min();
  bool full_ = false;
  bool finer_ = false;
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_KEY_BUCKETS_H_
