#ifndef CATORDER_TESTS_SUPPORT_ARRANGEMENT_H_
#define CATORDER_TESTS_SUPPORT_ARRANGEMENT_H_

// Plain references for the tests: deliberately simple ways to get the answers that the programs'
// fast code must reproduce.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/io/rules.h"

namespace catorder::testing {

// The decimal texts of the values, back to back.
std::string joinedText(const std::vector<std::int32_t>& values);

// The text that the writers write by rules: the decimal texts with the separator between each
// two, then a line break if the rules ask for one.
std::string joinedText(const std::vector<std::int32_t>& values, const WriteRules& rules);

// The key by way of text: join the two decimal texts and read the longest integer prefix;
// empty when it does not fit Key.
template <class Key>
std::optional<Key> textKey(std::int32_t a, std::int32_t b);

// Less at any width, by way of text: the two joined texts' longest integer prefixes compared as
// decimal numbers, sign and digits, so no pair is out of range.
bool textLessWide(std::int32_t a, std::int32_t b);

// The largest text over all orders of non-negative values (tries every permutation).
std::string largestByBruteForce(std::vector<std::int32_t> values);

// The expected text by other means: non-negative values as strings sorted by s + t > t + s,
// then the negative values from the one nearest zero downwards.
std::string arrangedByStrings(const std::vector<std::int32_t>& values);

// How an expected text is written: in the reverse order (the negative values first, the one
// farthest from zero first, then the non-negative values in the order that forms the smallest
// number), and with a separator between each two values.
struct Writing {
  bool reverse = false;
  std::string separator;
};

// The expected text as arrangedByStrings gives it, written as `how` asks.
std::string arrangedByStrings(const std::vector<std::int32_t>& values, const Writing& how);

// The texts back to back, with separator between each two.
std::string joinedWith(const std::vector<std::string>& texts, const std::string& separator);

// Values ordered so that every range the partition sort meets has as its middle value the one
// that belongs first: each partition then splits off a single value.
// REQUIRES: bestFirst is strictly ordered, each value belonging before the next.
std::vector<std::int32_t> craftedDeepInput(const std::vector<std::int32_t>& bestFirst);

// count values drawn uniformly from [low, high].
std::vector<std::int32_t> randomValues(std::mt19937& random, std::size_t count, std::int32_t low,
                                       std::int32_t high);

// Lists of the shapes that take different paths through pivotcat's radix sort: one bucket or
// many, buckets too large for one buffer or for one thread, keys that differ only in their
// lowest bits, negative values near zero or spread wide, lists arranged already and reversed.
std::vector<std::vector<std::int32_t>> radixSortShapes(std::mt19937& random);

// One value of any length: half the draws uniform over all 32-bit values, half with a uniform
// digit count and either sign, so that short values and every key length come up often.
std::int32_t valueOfAnyLength(std::mt19937& random);

// Values at the edges of the keys: limits, powers of ten and their neighbours, equivalent
// families (12, 1212), the 64-bit and 32-bit key limits' splits, in both signs.
std::vector<std::int32_t> boundaryValues();

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_ARRANGEMENT_H_
