// A short list from the bytes: where both sorts accept it they write the same text, the text
// that the string arrangement gives (for a few non-negative values, the largest by brute force);
// where one rejects it, it names a pair whose key really is out of range.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/concat_key.h"
#include "core/number_list.h"
#include "paircat/exchange_sort.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::int32_t valueFrom(const std::uint8_t* bytes) {
  std::uint32_t raw = 0;
  std::memcpy(&raw, bytes + 1, sizeof raw);
  const int digits = bytes[0] % 11;
  if (digits == 0) return static_cast<std::int32_t>(raw);
  std::uint32_t limit = 1;
  for (int i = 0; i < digits && limit < 1000000000U; ++i) limit *= 10;
  const auto magnitude = static_cast<std::int32_t>(raw % limit);
  return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

// Sorts with sort; the text, or empty when it met a key out of range.
template <class Sort>
std::optional<std::string> arranged(std::vector<std::int32_t>& values, Sort sort) {
  std::vector<std::int32_t> before = values;
  try {
    sort(values);
  } catch (const catorder::KeyOutOfRange&) {
    values = before;
    return std::nullopt;
  }
  std::vector<std::int32_t> sorted = values;
  std::sort(before.begin(), before.end());
  std::sort(sorted.begin(), sorted.end());
  check(sorted == before);  // the same values, reordered
  return catorder::testing::joinedText(values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> values;
  for (std::size_t at = 0; at + 5 <= size && values.size() < 64; at += 5) {
    values.push_back(valueFrom(data + at));
  }
  std::vector<std::int32_t> forQuick = values;
  const auto byQuick = arranged(forQuick, [](std::vector<std::int32_t>& v) {
    catorder::quickSort(v, 0, static_cast<int>(v.size()) - 1);
  });
  std::vector<std::int32_t> forExchange = values;
  const auto byExchange = arranged(forExchange, [](std::vector<std::int32_t>& v) {
    catorder::d = v;
    catorder::n = static_cast<std::int32_t>(v.size());
    catorder::exchangeSort();
    v = catorder::d;
  });
  const std::string expected = catorder::testing::arrangedByStrings(values);
  if (byQuick) check(*byQuick == expected);
  if (byExchange) check(*byExchange == expected);
  // Values of up to nine digits always fit 64-bit keys.
  const bool shortValues = std::all_of(values.begin(), values.end(), [](std::int32_t v) {
    return v > -1000000000 && v < 1000000000;
  });
  if (shortValues) check(byQuick.has_value());
  const bool fewNonNegative =
      values.size() <= 6 &&
      std::all_of(values.begin(), values.end(), [](std::int32_t v) { return v >= 0; });
  if (fewNonNegative && byQuick) check(*byQuick == catorder::testing::largestByBruteForce(values));
  return 0;
}
