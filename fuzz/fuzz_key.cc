// Two 32-bit values from the bytes: concatKey and Less at both widths must agree with the keys
// read from the joined decimal texts, including which keys are out of range.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/concat_key.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const std::int32_t a = catorder::fuzz::valueFrom(data);
  const std::int32_t b = catorder::fuzz::valueFrom(data + catorder::fuzz::kValueBytes);
  checkWidth<catorder::Key64>(a, b);
  checkWidth<catorder::Key32>(a, b);
  return 0;
}
