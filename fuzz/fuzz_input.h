#ifndef CATORDER_FUZZ_FUZZ_INPUT_H_
#define CATORDER_FUZZ_FUZZ_INPUT_H_

// Helpers shared by the fuzz targets.

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace catorder::fuzz {

// Ends the run as a finding when condition is false.
inline void check(bool condition) {
  if (!condition) std::abort();
}

// Bytes per value that valueFrom reads.
inline constexpr std::size_t kValueBytes = 5;

// A 32-bit value of any length from five bytes: the first byte picks the digit count (or, for 0,
// any value at all) and the sign, the other four the digits.
inline std::int32_t valueFrom(const std::uint8_t* bytes) {
  std::uint32_t raw = 0;
  std::memcpy(&raw, bytes + 1, sizeof raw);
  const int digits = bytes[0] % 11;
  if (digits == 0) return static_cast<std::int32_t>(raw);
  std::uint32_t limit = 1;
  for (int i = 0; i < digits && limit < 1000000000U; ++i) limit *= 10;
  const auto magnitude = static_cast<std::int32_t>(raw % limit);
  return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

}  // namespace catorder::fuzz

#endif  // CATORDER_FUZZ_FUZZ_INPUT_H_
