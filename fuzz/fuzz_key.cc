// Two 32-bit values from the bytes: concatKey and Less at both widths must agree with the keys
// read from the joined decimal texts, including which keys are out of range.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/concat_key.h"
#include "tests/support/arrangement.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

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

// Values of every length: the low bits of a byte pick the digit count.
std::int32_t valueFrom(const std::uint8_t* bytes) {
  std::uint32_t raw = 0;
  std::memcpy(&raw, bytes + 1, sizeof raw);
  const int digits = bytes[0] % 11;  // 0 keeps all 32 bits
  if (digits == 0) return static_cast<std::int32_t>(raw);
  std::uint32_t limit = 1;
  for (int i = 0; i < digits && limit < 1000000000U; ++i) limit *= 10;
  const auto magnitude = static_cast<std::int32_t>(raw % limit);
  return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const std::int32_t a = valueFrom(data);
  const std::int32_t b = valueFrom(data + 5);
  checkWidth<catorder::Key64>(a, b);
  checkWidth<catorder::Key32>(a, b);
  return 0;
}
