#include "pivotcat/bucket_blocks.h"

#include <algorithm>

#include "core/threads/prefault.h"
#include "pivotcat/key_lanes.h"

namespace catorder {
namespace {

// The blocks that a lane takes from the pool's shared end at a time (64 KiB): few enough
// takings that they cost nothing, small enough that what the lanes leave unused stays small.
constexpr std::size_t kChunkBlocks = 1024;
// A huge page (2 MiB) in blocks.
constexpr std::size_t kHugePageBlocks = std::size_t{32} << 10;
// Threads that clear fresh pages ahead of the adds from a pipe.
constexpr int kMappingThreads = 2;

}  // namespace

BucketBlocks::BucketBlocks(TopDigit digit, std::size_t ranges, std::size_t values, bool homes)
    : digit_(digit), lanes_(ranges) {
  // Every value, a partly filled block for each range and bucket, and a chunk a range that is
  // not used up.
  const std::size_t full = (values + kBlockValues - 1) / kBlockValues;
  blocks_ = std::min<std::size_t>(full + ranges * (digit.buckets() + kChunkBlocks), kNoBlock);
  pool_ = std::make_unique_for_overwrite<Block[]>(blocks_);
  links_ = std::make_unique_for_overwrite<std::uint32_t[]>(blocks_);
  // Each lane first fills a home of its own, a range's share of the list and half a block a
  // bucket, so that the lanes touch the pages first each on their own: two threads that fault
  // one huge page at once each clear one, and all but one are thrown away. The rest of the
  // pool goes in chunks to whichever lane needs more.
  const std::size_t home =
      homes ? std::min(full / ranges + digit.buckets() / 2, blocks_ / ranges) : 0;
  if ((homes ? home : full / ranges) >= kHugePageBlocks) {
    adviseHugePages(pool_.get(), blocks_ * sizeof(Block), static_cast<int>(ranges));
    // What the ranges are expected to take, as their homes are sized: the rest of the pool,
    // mapped ahead, would only be cleared and held.
    aheadBlocks_ = std::min(blocks_, full + ranges * digit.buckets() / 2);
  }
  for (std::size_t r = 0; r < ranges; ++r) {
    Lane& lane = lanes_[r];
    lane.tails.resize(digit.buckets());
    lane.heads.resize(digit.buckets());
    lane.next = static_cast<std::uint32_t>(r * home);
    lane.chunkEnd = static_cast<std::uint32_t>((r + 1) * home);
  }
  taken_.store(ranges * home, std::memory_order_relaxed);
}

BucketBlocks::~BucketBlocks() = default;

void BucketBlocks::mapAhead() {
  // Small pages fault quickly enough as the adds meet them: mapped ahead, lists of a few million
  // values took a little longer.
  if (aheadBlocks_ > 0)
    mapping_.emplace(pool_.get(), aheadBlocks_ * sizeof(Block), kMappingThreads);
}

std::uint32_t BucketBlocks::newBlock(Lane& lane) {
  if (lane.next == lane.chunkEnd) {
    const std::size_t first = taken_.fetch_add(kChunkBlocks, std::memory_order_relaxed);
    if (first >= blocks_) return kNoBlock;
    lane.next = static_cast<std::uint32_t>(first);
    lane.chunkEnd = static_cast<std::uint32_t>(std::min(blocks_, first + kChunkBlocks));
  }
  return lane.next++;
}

void BucketBlocks::add(std::size_t range, const std::int32_t* values, std::size_t size) {
  Lane& lane = lanes_[range];
  lane.values += size;
  if (lane.full) return;
  Tail* const tails = lane.tails.data();
  std::int32_t low = lane.low;
  std::int32_t high = lane.high;
  for (std::size_t i = 0; i < size; ++i) {
    low = std::min(low, values[i]);
    high = std::max(high, values[i]);
  }
  const bool placed = dropWithWrittenOrderKeys(values, size, [&](std::uint64_t key, std::size_t i) {
    const std::size_t b = digit_.of(key);
    Tail& tail = tails[b];
    const std::uint32_t at = tail.count % kBlockValues;
    if (at == 0) {
      const std::uint32_t block = newBlock(lane);
      if (block == kNoBlock) return false;
      if (tail.count == 0) {
        lane.heads[b] = block;
      } else {
        links_[tail.block] = block;
      }
      tail.block = block;
    }
    pool_[tail.block].values[at] = values[i];
    ++tail.count;
    return true;
  });
  if (!placed) {
    lane.full = true;
    return;
  }
  lane.low = low;
  lane.high = high;
}

bool BucketBlocks::complete() const {
  return std::none_of(lanes_.begin(), lanes_.end(), [](const Lane& lane) { return lane.full; });
}

std::size_t BucketBlocks::total() const {
  std::size_t values = 0;
  for (const Lane& lane : lanes_) values += lane.values;
  return values;
}

std::int32_t BucketBlocks::low() const {
  std::int32_t low = std::numeric_limits<std::int32_t>::max();
  for (const Lane& lane : lanes_) low = std::min(low, lane.low);
  return low;
}

std::int32_t BucketBlocks::high() const {
  std::int32_t high = std::numeric_limits<std::int32_t>::min();
  for (const Lane& lane : lanes_) high = std::max(high, lane.high);
  return high;
}

std::vector<std::size_t> BucketBlocks::sizes() const {
  std::vector<std::size_t> sizes(digit_.buckets(), 0);
  for (const Lane& lane : lanes_) {
    for (std::size_t b = 0; b < sizes.size(); ++b) sizes[b] += lane.tails[b].count;
  }
  return sizes;
}

void BucketBlocks::prefetch(std::size_t b) const {
  for (const Lane& lane : lanes_) {
    if (lane.tails[b].count == 0) continue;
    __builtin_prefetch(&pool_[lane.heads[b]]);
    __builtin_prefetch(&links_[lane.heads[b]]);
  }
}

std::size_t BucketBlocks::valuesOf(std::size_t b, std::int32_t* values) const {
  std::size_t at = 0;
  for (const Lane& lane : lanes_) {
    std::uint32_t block = lane.heads[b];
    for (std::uint32_t left = lane.tails[b].count; left > 0;) {
      const std::uint32_t n = std::min<std::uint32_t>(left, kBlockValues);
      std::copy_n(pool_[block].values, n, values + at);
      at += n;
      left -= n;
      if (left > 0) block = links_[block];
    }
  }
  return at;
}

std::size_t BucketBlocks::keysOf(std::size_t b, std::uint64_t* keys) const {
  // The lanes' chains are walked side by side, a block of each in turn, and each block's
  // successor is fetched as the block is read: so that the blocks, which lie far apart, come
  // from memory while the other lanes' blocks are read, not one after another.
  struct Cursor {
    std::uint32_t block;
    std::uint32_t left;
    std::size_t at;
  };
  Cursor cursors[kMaxLanes];
  std::size_t active = 0;
  std::size_t at = 0;
  for (const Lane& lane : lanes_) {
    const std::uint32_t count = lane.tails[b].count;
    if (count == 0) continue;
    cursors[active++] = {lane.heads[b], count, at};
    at += count;
  }
  while (active > 0) {
    std::size_t kept = 0;
    for (std::size_t c = 0; c < active; ++c) {
      Cursor cursor = cursors[c];
      const std::int32_t* const values = pool_[cursor.block].values;
      if (cursor.left <= kBlockValues) {
        writtenOrderKeys(values, cursor.left, keys + cursor.at);
        continue;
      }
      const std::uint32_t next = links_[cursor.block];
      __builtin_prefetch(&pool_[next]);
      __builtin_prefetch(&links_[next]);
      writtenOrderKeys(values, kBlockValues, keys + cursor.at);
      cursor.left -= static_cast<std::uint32_t>(kBlockValues);
      cursor.at += kBlockValues;
      cursor.block = next;
      cursors[kept++] = cursor;
    }
    active = kept;
  }
  return at;
}

}  // namespace catorder
