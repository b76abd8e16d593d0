// Two 32-bit values from the bytes: concatKey and Less at both widths must agree with the keys
// read from the joined decimal texts, including which keys are out of range; LessWide with the
// texts compared at any length; the order keys (and the short keys of short values) must sort as
// LessWide does and give their values back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/order/concat_key.h"
#include "core/order/order_key.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/arrangement.h"

namespace {

using catorder::fuzz::check;

template <class Key>
void checkWidth(std::int32_t a, std::int32_t b) {
  using catorder::testing::textKey;
  const std::optional<Key> keyOne = textKey<Key>(a, b);
  const std::optional<Key> keyTwo = textKey<Key>(b, a);
  check(catorder::concatKey<Key>(a, b) == keyOne);
  check(catorder::concatKey<Key>(b, a) == keyTwo);
  try {
    const bool less = catorder::Less<Key>(a, b);
    check(keyOne && keyTwo && less == (*keyOne < *keyTwo));
  } catch (const catorder::KeyOutOfRange&) {
    check(!keyOne || !keyTwo);
  }
}

// Keys whose order, above digitBits, is LessWide's, with equivalent values equal there.
template <class Key>
void checkKeys(std::int32_t a, std::int32_t b, Key keyA, Key keyB, int digitBits) {
  const bool aFirst = catorder::LessWide(b, a);
  const bool bFirst = catorder::LessWide(a, b);
  check(!(aFirst && bFirst));
  if (!aFirst && !bFirst) {
    check((keyA >> digitBits) == (keyB >> digitBits));
  } else {
    check((keyA >> digitBits) != (keyB >> digitBits) && (keyA < keyB) == bFirst);
  }
}

void checkWide(std::int32_t a, std::int32_t b) {
  check(catorder::LessWide(a, b) == catorder::testing::textLessWide(a, b));
  check(catorder::valueOfOrderKey(catorder::orderKey(a)) == a);
  checkKeys(a, b, catorder::orderKey(a), catorder::orderKey(b), catorder::kOrderKeyDigitBits);
  auto isShort = [](std::int32_t v) {
    return v > -catorder::kShortLimit && v < catorder::kShortLimit;
  };
  if (isShort(a) && isShort(b)) {
    check(catorder::valueOfShortKey(catorder::shortKey(a)) == a);
    checkKeys(a, b, catorder::shortKey(a), catorder::shortKey(b), catorder::kShortKeyDigitBits);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const std::int32_t a = catorder::fuzz::valueFrom(data);
  const std::int32_t b = catorder::fuzz::valueFrom(data + catorder::fuzz::kValueBytes);
  checkWidth<catorder::Key64>(a, b);
  checkWidth<catorder::Key32>(a, b);
  checkWide(a, b);
  checkWide(b, a);
  return 0;
}
