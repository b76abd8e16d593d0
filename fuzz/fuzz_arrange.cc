// A short list from the bytes: where both sorts accept it they write the same text, the text
// that the string arrangement gives (for a few non-negative values, the largest by brute force);
// where one rejects it, it names a pair whose key really is out of range (with --narrow). With
// the wide comparison (the default) both accept every list and write that text; pivotcat's radix
// sort writes it too, and its choice of sort keeps the partition sort's answer or error. An odd
// number of bytes asks for the reverse order, which every sort must follow.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/number_list.h"
#include "core/order/concat_key.h"
#include "core/order/written_order.h"
#include "core/sort/radix_sort.h"
#include "fuzz/fuzz_input.h"
#include "paircat/exchange_sort.h"
#include "pivotcat/arrange.h"
#include "pivotcat/quick_sort.h"
#include "tests/support/arrangement.h"

namespace {

using catorder::fuzz::check;

// The text that sort leaves, or nothing when it met a key out of range.
template <class Sort>
std::optional<std::string> arranged(const std::vector<std::int32_t>& values, Sort sort) {
  std::vector<std::int32_t> sorted = values;
  try {
    sort(sorted);
  } catch (const catorder::KeyOutOfRange&) {
    return std::nullopt;
  }
  check(std::is_permutation(sorted.begin(), sorted.end(), values.begin()));
  return catorder::testing::joinedText(sorted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::int32_t> values;
  for (std::size_t at = 0; at + catorder::fuzz::kValueBytes <= size && values.size() < 64;
       at += catorder::fuzz::kValueBytes) {
    values.push_back(catorder::fuzz::valueFrom(data + at));
  }
  const bool reverse = (size & 1) != 0;
  catorder::setDirection(reverse ? catorder::Direction::kSmallestFirst
                                 : catorder::Direction::kLargestFirst);
  const auto byQuick = arranged(values, [](std::vector<std::int32_t>& v) {
    catorder::quickSort(v, 0, static_cast<int>(v.size()) - 1);
  });
  const auto byExchange = arranged(values, [](std::vector<std::int32_t>& v) {
    catorder::d = v;
    catorder::n = static_cast<std::int32_t>(v.size());
    catorder::exchangeSort();
    v = catorder::d;
  });
  const std::string expected =
      catorder::testing::arrangedByStrings(values, {.reverse = reverse, .separator = ""});
  if (byQuick) check(*byQuick == expected);
  if (byExchange) check(*byExchange == expected);
  const auto byPivotcat =
      arranged(values, [](std::vector<std::int32_t>& v) { catorder::arrangeList(v, false); });
  check(byPivotcat == byQuick);
  const auto byRadix =
      arranged(values, [](std::vector<std::int32_t>& v) { catorder::radixSort(v); });
  const auto byPivotcatWide =
      arranged(values, [](std::vector<std::int32_t>& v) { catorder::arrangeList(v, true); });
  const auto byExchangeWide = arranged(values, [](std::vector<std::int32_t>& v) {
    catorder::d = v;
    catorder::n = static_cast<std::int32_t>(v.size());
    catorder::exchangeSort(true);
    v = catorder::d;
  });
  check(byRadix && *byRadix == expected);
  check(byPivotcatWide && *byPivotcatWide == expected);
  check(byExchangeWide && *byExchangeWide == expected);
  // Values of up to nine digits always fit 64-bit keys.
  const bool shortValues = std::all_of(values.begin(), values.end(), [](std::int32_t v) {
    return v > -1000000000 && v < 1000000000;
  });
  if (shortValues) check(byQuick.has_value());
  const bool fewNonNegative =
      values.size() <= 6 &&
      std::all_of(values.begin(), values.end(), [](std::int32_t v) { return v >= 0; });
  if (!reverse && fewNonNegative && byQuick)
    check(*byQuick == catorder::testing::largestByBruteForce(values));
  return 0;
}
