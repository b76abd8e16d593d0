#include "pivotcat/key_buckets.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/order/written_order.h"
#include "pivotcat/key_lanes.h"

namespace catorder {

KeyBuckets::KeyBuckets(std::size_t values, bool finer)
    : tails_(kBuckets), heads_(kBuckets), finer_(finer) {
  // Every value, and a partly filled block a bucket.
  blocks_ = std::min<std::size_t>((values + kBlockKeys - 1) / kBlockKeys + kBuckets, kNoBlock);
  // Not zeroed: a key is written before it is read, and the pages that no block reaches are
  // never touched.
  pool_ = std::make_unique_for_overwrite<std::uint64_t[]>(blocks_ * kBlockKeys);
  links_ = std::make_unique_for_overwrite<std::uint32_t[]>(blocks_);
}

KeyBuckets::~KeyBuckets() = default;

void KeyBuckets::add(const std::int32_t* values, std::size_t size) {
  total_ += size;
  if (full_) return;
  if (finer_) {
    addKeys<true>(values, size);
  } else {
    addKeys<false>(values, size);
  }
}

template <bool kFiner>
void KeyBuckets::addKeys(const std::int32_t* values, std::size_t size) {
  Tail* const tails = tails_.data();
  std::uint64_t* const pool = pool_.get();
  const std::uint64_t flip = written_order_detail::keyFlip();
  std::int32_t low = low_;
  std::int32_t high = high_;
  for (std::size_t i = 0; i < size; ++i) {
    low = std::min(low, values[i]);
    high = std::max(high, values[i]);
  }
  std::array<std::uint64_t, kKeysAtOnce> keys;
  for (std::size_t from = 0; from < size; from += kKeysAtOnce) {
    const std::size_t count = std::min(kKeysAtOnce, size - from);
    writtenOrderKeys(values + from, count, keys.data());
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t key = keys[i];
      const std::size_t b = kFiner ? finerBucketOf(key, flip) : key >> (64 - kBits);
      Tail& tail = tails[b];
      const std::uint32_t at = tail.count % kBlockKeys;
      if (at == 0) {
        if (next_ == blocks_) {
          full_ = true;
          return;
        }
        const auto block = static_cast<std::uint32_t>(next_++);
        if (tail.count == 0) {
          heads_[b] = block;
        } else {
          links_[tail.block] = block;
        }
        tail.block = block;
      }
      pool[tail.block * kBlockKeys + at] = key;
      ++tail.count;
    }
  }
  low_ = low;
  high_ = high;
}

void KeyBuckets::prefetch(std::size_t b) const {
  if (tails_[b].count == 0) return;
  const std::uint64_t* const block = &pool_[heads_[b] * kBlockKeys];
  for (std::size_t line = 0; line < kBlockKeys * sizeof *block; line += 64) {
    __builtin_prefetch(reinterpret_cast<const char*>(block) + line);
  }
  __builtin_prefetch(&links_[heads_[b]]);
}

std::size_t KeyBuckets::keysOf(std::size_t b, std::uint64_t* keys) const {
  const std::size_t count = tails_[b].count;
  std::uint32_t block = heads_[b];
  for (std::size_t at = 0; at < count; at += kBlockKeys) {
    const std::size_t size = std::min(kBlockKeys, count - at);
    if (size == kBlockKeys && at + kBlockKeys < count) {
      // The next block lies anywhere in the pool: asked for before this one is copied.
      __builtin_prefetch(&pool_[links_[block] * kBlockKeys]);
    }
    std::memcpy(keys + at, &pool_[block * kBlockKeys], size * sizeof *keys);
    if (at + kBlockKeys < count) block = links_[block];
  }
  return count;
}

}  // namespace catorder
