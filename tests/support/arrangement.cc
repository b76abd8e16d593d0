#include "tests/support/arrangement.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace catorder::testing {

std::string joinedText(const std::vector<std::int32_t>& values) {
  std::string text;
  for (const std::int32_t value : values) text += std::to_string(value);
  return text;
}

template <class Key>
std::optional<Key> textKey(std::int32_t a, std::int32_t b) {
  const std::string text = std::to_string(a) + std::to_string(b);
  Key key = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), key);
  if (error != std::errc()) return std::nullopt;
  return key;
}

template std::optional<std::int64_t> textKey<std::int64_t>(std::int32_t, std::int32_t);
template std::optional<std::int32_t> textKey<std::int32_t>(std::int32_t, std::int32_t);

std::string largestByBruteForce(std::vector<std::int32_t> values) {
  std::sort(values.begin(), values.end());
  std::string best;
  do {
    // All orders give texts of one length, so comparing texts compares numbers.
    best = std::max(best, joinedText(values));
  } while (std::next_permutation(values.begin(), values.end()));
  return best;
}

std::string arrangedByStrings(const std::vector<std::int32_t>& values) {
  std::vector<std::string> texts;
  std::vector<std::int32_t> negatives;
  for (const std::int32_t value : values) {
    if (value >= 0) {
      texts.push_back(std::to_string(value));
    } else {
      negatives.push_back(value);
    }
  }
  std::sort(texts.begin(), texts.end(),
            [](const std::string& s, const std::string& t) { return s + t > t + s; });
  std::sort(negatives.begin(), negatives.end(), std::greater<>());
  std::string result;
  for (const std::string& text : texts) result += text;
  return result + joinedText(negatives);
}

std::vector<std::int32_t> craftedDeepInput(const std::vector<std::int32_t>& bestFirst) {
  // Replays the partition sort on slots: in the range [k, size - 1] the middle slot receives the
  // k-th best value; the partition then swaps it to position k and goes on with [k + 1, size - 1].
  const std::size_t size = bestFirst.size();
  std::vector<std::size_t> slotAt(size);
  for (std::size_t i = 0; i < size; ++i) slotAt[i] = i;
  std::vector<std::int32_t> input(size);
  for (std::size_t k = 0; k < size; ++k) {
    const std::size_t middle = k + (size - 1 - k) / 2;
    input[slotAt[middle]] = bestFirst[k];
    std::swap(slotAt[k], slotAt[middle]);
  }
  return input;
}

std::vector<std::int32_t> randomValues(std::mt19937& random, std::size_t count, std::int32_t low,
                                       std::int32_t high) {
  std::uniform_int_distribution<std::int32_t> pick(low, high);
  std::vector<std::int32_t> values(count);
  for (std::int32_t& value : values) value = pick(random);
  return values;
}

}  // namespace catorder::testing
