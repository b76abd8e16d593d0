/*
 * Checks StepList through its public calls, once for each setting of wideLanes. One test appends
 * lists in pieces of several sizes and compares what the runs hand back, along with the size and
 * the extremes. The other looks at the encoded bytes, since a block needlessly held as values
 * would still decode correctly. The inputs come mostly from a generator whose differences sit on
 * either side of the 16-bit limit.
 */
#include "pivotcat/step_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace catorder {
namespace {

constexpr std::size_t kBlock = StepList::kBlock;
constexpr std::size_t kRun = StepList::kRunValues;
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

// The values appended in pieces of `piece`, and what the runs hand back, which must hold each
// run but the last whole and call only the last one last.
std::vector<std::int32_t> roundTrip(StepList& list, const std::vector<std::int32_t>& values,
                                    std::size_t piece) {
  // The piece must be above 0, or the loop would not advance.
  for (std::size_t at = 0; at < values.size(); at += piece) {
    list.append(std::span(values).subspan(at, std::min(piece, values.size() - at)));
  }
  std::vector<std::int32_t> back;
  bool ended = false;
  list.forEachRun([&](std::span<const std::int32_t> run, bool last) {
    EXPECT_FALSE(ended) << "a run after the last";
    EXPECT_TRUE(last || run.size() == kRun) << "a short run before the last";
    ended = last;
    back.insert(back.end(), run.begin(), run.end());
  });
  // An empty list gets no visit at all, so ended stays false for it.
  EXPECT_EQ(ended, !values.empty());
  return back;
}

// Steps from `first`, one a value, cycling through `steps`.
std::vector<std::int32_t> stepping(std::size_t size, std::int32_t first,
                                   const std::vector<std::int64_t>& steps) {
  std::vector<std::int32_t> values;
  // Summed in 64 bits and cut to 32 on storing, so that a step past the range wraps without signed
  // overflow: kMost and a step of 1 give kLeast.
  std::int64_t value = first;
  for (std::size_t i = 0; i < size; ++i) {
    values.push_back(static_cast<std::int32_t>(value));
    value += steps[i % steps.size()];
  }
  return values;
}

// The parameter is the list's wideLanes; on a processor without AVX-512 both settings run the
// plain code.
class StepListTest : public ::testing::TestWithParam<bool> {};

TEST_P(StepListTest, HandsBackEveryListAsItCame) {
  std::mt19937 random(5);
  std::vector<std::int32_t> sorted(3 * kRun + 45);
  std::uniform_int_distribution<std::int32_t> any(kLeast, kMost);
  for (std::int32_t& value : sorted) value = any(random);
  std::sort(sorted.begin(), sorted.end());
  const struct {
    std::string name;
    std::vector<std::int32_t> values;
  } cases[] = {
      {"empty", {}},
      {"one value", {kLeast}},
      {"a block less one", stepping(kBlock - 1, 7, {3})},
      {"a block and one", stepping(kBlock + 1, -7, {-3})},
      {"the widest steps that fit", stepping(kRun + 3 * kBlock, 0, {32767, -32768})},
      {"steps just too wide", stepping(kRun + 2 * kBlock + 5, 0, {32768, -32769})},
      {"steps that wrap around", stepping(4 * kBlock + 3, kMost, {1, -1, kLeast, 0})},
      {"the extremes in turn", stepping(kRun, kLeast, {-1})},
      {"random values in order", sorted},
      {"random values",
       [&] {
         std::vector<std::int32_t> values = sorted;
         std::shuffle(values.begin(), values.end(), random);
         return values;
       }()},
  };
  for (const auto& c : cases) {
    // Pieces of 1 and 7 fill each block through pending_, and kBlock skips it. 1000 mixes both: 31
    // blocks and 8 values over, then 24 values to fill that block, 30 more blocks and 16 over.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kBlock, std::size_t{1000}}) {
      StepList list(c.values.size(), GetParam());
      EXPECT_EQ(roundTrip(list, c.values, piece), c.values) << c.name << ", pieces of " << piece;
      EXPECT_EQ(list.size(), c.values.size()) << c.name;
      if (c.values.empty()) continue;
      const auto [low, high] = std::minmax_element(c.values.begin(), c.values.end());
      EXPECT_EQ(list.low(), *low) << c.name << ", pieces of " << piece;
      EXPECT_EQ(list.high(), *high) << c.name << ", pieces of " << piece;
    }
  }
}

TEST_P(StepListTest, HoldsABlockInStepsWhereEveryStepFits) {
  // Every block of the first list steps by at most 32767 either way (the first from 0); in the
  // second, one step of each block is a step further, which the block's 16 bits would not hold.
  const std::size_t size = 64 * kBlock;
  StepList close(size, GetParam());
  close.append(stepping(size, 32767, {-32768, 0, 32767, -5}));
  // The size is a multiple of kBlock, so nothing is left pending and bytes() covers all 2048
  // values.
  EXPECT_EQ(close.bytes(), size * 2);
  // The pattern spans two blocks: steps[11] leads from value 11 to value 12 of each even block,
  // and steps[kBlock + 11] does the same in each odd one.
  std::vector<std::int64_t> steps(2 * kBlock, -1);
  steps[11] = -32769;
  steps[kBlock + 11] = 32768;
  StepList wide(size, GetParam());
  wide.append(stepping(size, 1000000000, steps));
  EXPECT_EQ(wide.bytes(), size * 4);
}

INSTANTIATE_TEST_SUITE_P(Lanes, StepListTest, ::testing::Values(false, true),
                         [](const auto& lanes) { return lanes.param ? "Wide" : "Plain"; });

}  // namespace
}  // namespace catorder
