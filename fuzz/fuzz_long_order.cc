// A list of values of any length from the bytes, many of them sharing prefixes or repeating
// one another (12, 1212): both long sorts write the text of the plain string arrangement, and
// on values that fit 32 bits the long order agrees with Less wherever that has a result.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/order/concat_key.h"
#include "core/order/long_order.h"
#include "core/sort/long_key_sort.h"
#include "fuzz/fuzz_input.h"
#include "paircat/long_exchange_sort.h"
#include "tests/support/long_arrangement.h"

namespace {

using catorder::fuzz::check;

// One item per header byte: the low two bits pick a repetition of the item before (a family), a
// run of digits from a three-digit alphabet (shared prefixes) or from all ten; bit 7 a minus
// sign, bit 6 leading zeros; the rest the length or the number of repeats.
std::vector<std::string> itemsFrom(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> items;
  std::vector<std::string> digitsOf;
  std::size_t at = 0;
  // Up to more values than the key sort leaves to std::sort, so that its radix passes run.
  while (at < size && items.size() < 256) {
    const std::uint8_t header = data[at++];
    std::string digits;
    const std::size_t amount = (header >> 2) % 16 + 1;
    if ((header & 3) == 0 && !digitsOf.empty()) {
      // Capped, or repeats of repeats would grow without end.
      for (std::size_t r = 0; r < amount % 4 + 1 && digits.size() < 200; ++r) {
        digits += digitsOf.back();
      }
    } else {
      const int base = (header & 3) == 1 ? 3 : 10;
      for (std::size_t i = 0; i < amount && at < size; ++i) {
        digits += static_cast<char>('0' + data[at++] % base);
      }
      if (digits.empty()) digits = "0";
    }
    digitsOf.push_back(digits);
    items.push_back(((header & 0x80) != 0 ? "-" : "") +
                    std::string((header & 0x40) != 0 ? "0" : "") + digits);
  }
  return items;
}

std::optional<std::int32_t> as32(const std::string& text) {
  if (text.size() > 11) return std::nullopt;
  const long long value = std::stoll(text);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace catorder;
  const std::vector<std::string> items = itemsFrom(data, size);
  LongList byKey = testing::longListOf(items);
  const std::vector<std::string> texts = testing::textsOf(byKey);
  const std::string expected = testing::arrangedLongByStrings(texts);
  longKeySort(byKey);
  check(testing::joined(testing::textsOf(byKey)) == expected);
  LongList byExchange = testing::longListOf(items);
  longExchangeSort(byExchange);
  check(testing::joined(testing::textsOf(byExchange)) == expected);

  const LongList list = testing::longListOf(items);
  const LongLess less(list);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::optional<std::int32_t> a = as32(texts[i]);
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const bool forward = less(list.values()[i], list.values()[j]);
      check(!(forward && less(list.values()[j], list.values()[i])));
      const std::optional<std::int32_t> b = as32(texts[j]);
      if (!a || !b) continue;
      try {
        check(forward == Less<Key64>(*a, *b));
      } catch (const KeyOutOfRange&) {
        // No result to agree with.
      }
    }
  }
  return 0;
}
