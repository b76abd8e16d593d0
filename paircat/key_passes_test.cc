#include "paircat/key_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace catorder {
namespace {

const KeyLanes kKinds[] = {KeyLanes::kSse2, KeyLanes::kSse42, KeyLanes::kAvx2, KeyLanes::kAvx512};

// Random keys over the whole range, with runs of equal ones, and the lowest and the highest key
// (which the lanes also hold before the first position arrives) at a few places.
template <class Key>
std::vector<Key> randomKeys(std::mt19937_64& random, std::size_t size) {
  std::vector<Key> keys(size);
  for (Key& key : keys) key = static_cast<Key>(random());
  for (std::size_t i = 0; i + 1 < size; i += 7) keys[i + 1] = keys[i];
  for (std::size_t i = 3; i < size; i += 41) keys[i] = std::numeric_limits<Key>::max();
  for (std::size_t i = 5; i < size; i += 53) keys[i] = std::numeric_limits<Key>::min();
  return keys;
}

// The passes on integers leave them ascending, whatever the kind of lanes and the threads. Sizes
// on both sides of every kind's wavefront (12 to 96 passes) and group (192 or 384), and of the
// pipeline's threshold and blocks.
template <class Key>
void expectAscendingOnEveryKind(std::mt19937_64& random) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 400; ++size) sizes.push_back(size);
  for (const std::size_t size : {2047UL, 2048UL, 2049UL, 3073UL, 4289UL}) sizes.push_back(size);
  for (const std::size_t size : sizes) {
    const std::vector<Key> keys = randomKeys<Key>(random, size);
    std::vector<Key> expected = keys;
    std::sort(expected.begin(), expected.end());
    for (const KeyLanes kind : kKinds) {
      if (!keyLanesSupported(kind)) continue;
      for (const int threads : {1, 3}) {
        if (threads > 1 && size < kMinPipelinedKeys) continue;
        std::vector<Key> passed = keys;
        exchangeKeyPasses(passed.data(), size, threads, kind);
        ASSERT_EQ(passed, expected) << sizeof(Key) * 8 << "-bit keys, size " << size << ", kind "
                                    << static_cast<int>(kind) << ", threads " << threads;
      }
    }
  }
}

TEST(KeyPasses, EveryKindOfLanesSortsTheKeys) {
  ASSERT_TRUE(keyLanesSupported(KeyLanes::kSse2));
  std::mt19937_64 random(31);
  expectAscendingOnEveryKind<std::int32_t>(random);
  expectAscendingOnEveryKind<std::int64_t>(random);
}

}  // namespace
}  // namespace catorder
