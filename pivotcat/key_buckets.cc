/*
 * Spreads values over buckets by their written-order keys and hands each bucket back as keys. A
 * bucket is a chain of fixed-size blocks from one shared pool: heads_ gives its first block,
 * links_ the next, tails_ its count and current block. Once the pool has run out, add() only
 * counts.
 */
#include "pivotcat/key_buckets.h"

#include <algorithm>

#include "core/order/written_order.h"
#include "pivotcat/key_lanes.h"

namespace catorder {

KeyBuckets::KeyBuckets(std::size_t values, bool finer)
    : tails_(kBuckets), heads_(kBuckets), finer_(finer) {
  // Every value, and a partly filled block a bucket.
  blocks_ = std::min<std::size_t>((values + kBlockValues - 1) / kBlockValues + kBuckets, kNoBlock);
  // Not zeroed: a value is written before it is read, and the pages that no block reaches are
  // never touched.
  pool_ = std::make_unique_for_overwrite<std::int32_t[]>(blocks_ * kBlockValues);
  // Not zeroed either: a chain's last block has no link written, so the bucket's count ends the
  // walk.
  links_ = std::make_unique_for_overwrite<std::uint32_t[]>(blocks_);
}

KeyBuckets::~KeyBuckets() = default;

void KeyBuckets::add(const std::int32_t* values, std::size_t size) {
  total_ += size;
  if (full_) return;
  if (finer_) {
    addValues<true>(values, size);
  } else {
    addValues<false>(values, size);
  }
}

template <bool kFiner>
void KeyBuckets::addValues(const std::int32_t* values, std::size_t size) {
  Tail* const tails = tails_.data();
  std::int32_t* const pool = pool_.get();
  const std::uint64_t flip = written_order_detail::keyFlip();
  std::int32_t low = low_;
  std::int32_t high = high_;
  for (std::size_t i = 0; i < size; ++i) {
    low = std::min(low, values[i]);
    high = std::max(high, values[i]);
  }
  const bool placed = dropWithWrittenOrderKeys(values, size, [&](std::uint64_t key, std::size_t i) {
    const std::size_t b = kFiner ? finerBucketOf(key, flip) : key >> (64 - kBits);
    Tail& tail = tails[b];
    // Zero for an empty bucket and for one whose last block is full: with blocks of 4, counts 0, 4
    // and 8 take a new block, and count 5 fills slot 1.
    const std::uint32_t at = tail.count % kBlockValues;
    if (at == 0) {
      if (next_ == blocks_) return false;
      const auto block = static_cast<std::uint32_t>(next_++);
      if (tail.count == 0) {
        heads_[b] = block;
      } else {
        links_[tail.block] = block;
      }
      tail.block = block;
    }
    pool[tail.block * kBlockValues + at] = values[i];
    ++tail.count;
    return true;
  });
  // A run that did not fit leaves low_ and high_ unchanged, though some of its values may be
  // placed already.
  if (!placed) {
    full_ = true;
    return;
  }
  low_ = low;
  high_ = high;
}

void KeyBuckets::fetch(std::uint32_t block) const {
  const auto* const first = reinterpret_cast<const char*>(&pool_[block * kBlockValues]);
  for (std::size_t line = 0; line < kBlockValues * sizeof(std::int32_t); line += 64) {
    __builtin_prefetch(first + line);
  }
}

void KeyBuckets::prefetch(std::size_t b) const {
  // An empty bucket has no block of its own to fetch.
  if (tails_[b].count == 0) return;
  fetch(heads_[b]);
  __builtin_prefetch(&links_[heads_[b]]);
}

std::size_t KeyBuckets::keysOf(std::size_t b, std::uint64_t* keys) const {
  const std::size_t count = tails_[b].count;
  std::uint32_t block = heads_[b];
  // With blocks of 4, a count of 10 is read as 4, 4 and 2; keys needs room for all 10.
  for (std::size_t at = 0; at < count; at += kBlockValues) {
    const bool more = at + kBlockValues < count;
    // The next block lies anywhere in the pool: asked for before this one is read.
    if (more) fetch(links_[block]);
    writtenOrderKeys(&pool_[block * kBlockValues], std::min(kBlockValues, count - at), keys + at);
    if (more) block = links_[block];
  }
  return count;
}

}  // namespace catorder
