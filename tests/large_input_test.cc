// Ten million values through pivotcat, checked against an arrangement made another way.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace catorder {
namespace {

// s before t when s + t > t + s, compared without building either text.
bool goesFirst(const std::string& s, const std::string& t) {
  const std::size_t length = s.size() + t.size();
  for (std::size_t i = 0; i < length; ++i) {
    const char x = i < s.size() ? s[i] : t[i - s.size()];
    const char y = i < t.size() ? t[i] : s[i - t.size()];
    if (x != y) return x > y;
  }
  return false;
}

TEST(LargeInput, TenMillionValues) {
  constexpr std::size_t kCount = 10'000'000;
  std::mt19937 random(10);
  std::uniform_int_distribution<std::int32_t> pick(-999999999, 999999999);
  std::string input = std::to_string(kCount) + "\n";
  std::vector<std::string> texts;
  std::vector<std::int32_t> negatives;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Mostly non-negative, with short values mixed in so that digit counts differ.
    std::int32_t value = pick(random);
    if (i % 4 == 0) value %= 100000;
    if (i % 16 != 0) value = value < 0 ? -value : value;
    input += std::to_string(value);
    input += i % 10 == 9 ? '\n' : ' ';
    if (value >= 0) {
      texts.push_back(std::to_string(value));
    } else {
      negatives.push_back(value);
    }
  }
  std::sort(texts.begin(), texts.end(), goesFirst);
  std::sort(negatives.begin(), negatives.end(), std::greater<>());
  std::string expected;
  for (const std::string& text : texts) expected += text;
  for (const std::int32_t value : negatives) expected += std::to_string(value);

  testing::Launch launch;
  launch.input = std::move(input);
  const testing::Outcome outcome = testing::runProgram(PIVOTCAT_PATH, launch);
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.size(), expected.size());
  EXPECT_TRUE(outcome.out == expected);
}

}  // namespace
}  // namespace catorder
