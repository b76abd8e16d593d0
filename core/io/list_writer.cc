// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/list_writer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace catorder {
namespace {

// The texts of 00 to 99, two bytes each: a value is written two digits at a time, from its end.
constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// For each bit length less one, a number whose sum with any value v of that bit length has
// v's digit count above bit 32: the digit count of the shortest such value, plus one carried in
// from the low half once v reaches the next power of ten.
constexpr std::array<std::uint64_t, 32> kDigitSteps = [] {
  std::array<std::uint64_t, 32> steps{};
  for (std::size_t bits = 0; bits < 32; ++bits) {
    const std::uint64_t shortest = std::uint64_t{1} << bits;
    std::uint64_t digits = 1;
    std::uint64_t power = 10;
    while (power <= shortest) {
      ++digits;
      power *= 10;
    }
    const std::uint64_t carry =
        power < (std::uint64_t{1} << 32) ? (std::uint64_t{1} << 32) - power : 0;
    steps[bits] = (digits << 32) + carry;
  }
  return steps;
}();

// REQUIRES: v < 100.
const char* pairText(std::uint32_t v) { return &kPairs[std::size_t{2} * v]; }

int digitCount(std::uint32_t v) {
  return static_cast<int>(
      (v + kDigitSteps[static_cast<std::size_t>(31 - std::countl_zero(v | 1))]) >> 32);
}

// Writes the decimal text of v at out and returns its end.
char* writeDecimal(char* out, std::uint32_t v) {
  char* const end = out + digitCount(v);
  char* at = end;
  while (v >= 100) {
    at -= 2;
    std::memcpy(at, pairText(v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(at - 2, pairText(v), 2);
  } else {
    at[-1] = static_cast<char>('0' + v);
  }
  return end;
}

// Writes the text of value at out and returns its end.
char* writeValue(char* out, std::int32_t value) {
  // The sign without a branch: written always, kept only before a negative value.
  const auto bits = static_cast<std::uint32_t>(value);
  *out = '-';
  out += static_cast<int>(value < 0);
  return writeDecimal(out, value < 0 ? 0 - bits : bits);
}

// The decimal text of a 32-bit value.
struct DecimalText {
  static constexpr std::size_t kLongestText = kLongestValueText;
  char* operator()(char* at, std::int32_t value) const { return writeValue(at, value); }
};

}  // namespace

void writeValues(int fd, std::span<const std::int32_t> values, const WriteRules& rules) {
  writeText(fd, values, DecimalText{}, rules);
}

char* layOutValues(TextBuffer& out, char* at, std::span<const std::int32_t> values,
                   const WriteRules& rules, RunPlace place) {
  return layOut(out, at, values, DecimalText{}, rules, place);
}

std::size_t textLength(std::int32_t value) {
  char text[kLongestValueText];
  return static_cast<std::size_t>(writeValue(text, value) - text);
}

}  // namespace catorder
