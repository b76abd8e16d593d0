// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_DECIMAL_TEXT_H_
#define CATORDER_CORE_IO_DECIMAL_TEXT_H_

// The decimal texts of 32-bit values, as the writers lay them out (core/io/list_writer.h): one
// value at a time in word arithmetic, and, where the processor has AVX-512, eight at a time.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace catorder {

namespace decimal_text_detail {

// For each bit length less one, a number whose sum with any value v of that bit length has
// v's digit count above bit 32: the digit count of the shortest such value, plus one carried in
// from the low half once v reaches the next power of ten.
inline constexpr std::array<std::uint64_t, 32> kDigitSteps = [] {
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

inline int digitCount(std::uint32_t v) {
  return static_cast<int>(
      (v + kDigitSteps[static_cast<std::size_t>(31 - std::countl_zero(v | 1))]) >> 32);
}

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The eight decimal digits of v, leading zeros and all, as characters in a word, the first digit
// in the lowest byte: the order of memory on a little-endian machine. REQUIRES: v < 10^8.
inline std::uint64_t eightDigitText(std::uint32_t v) {
  // Each step splits every lane of the word in two at once, the quotient into the lower half,
  // the earlier digits, and the remainder into the upper: first v into its two halves of four
  // digits, then each half into its pairs, then each pair into its digits. The quotient of each
  // lane is a multiply-shift, exact over the lane's range (below 10^4 by 100, below 10^2 by 10),
  // whose products stay in their lanes; and x - q * d in the upper half and q in the lower is
  // (x << half) - q * ((d << half) - 1).
  const std::uint64_t high = v / 10000;
  const std::uint64_t halves = (std::uint64_t{v} << 32) - high * ((std::uint64_t{10000} << 32) - 1);
  const std::uint64_t hundreds = (halves * 10486 >> 20) & 0x0000007f0000007f;
  const std::uint64_t pairs = (halves << 16) - hundreds * ((100 << 16) - 1);
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000f000f000f000f;
  const std::uint64_t digits = (pairs << 8) - tens * ((10 << 8) - 1);
  return digits | kEachByte * '0';
}

// Stores the word's `Bytes` lowest bytes at out, the lowest first.
template <std::size_t Bytes>
void storeText(char* out, std::uint64_t text) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &text, Bytes);
  } else {
    for (std::size_t i = 0; i < Bytes; ++i) out[i] = static_cast<char>(text >> (8 * i));
  }
}

// For each value of the digits before a value's last eight (v / 10^8 < 22), their text in the
// low two bytes, first digit first, and above them how many they are: none, one or two.
inline constexpr std::array<std::uint32_t, 22> kLeadTexts = [] {
  std::array<std::uint32_t, 22> texts{};
  for (std::uint32_t lead = 1; lead < texts.size(); ++lead) {
    texts[lead] =
        lead < 10 ? (1 << 16) + '0' + lead : (2 << 16) + '0' + lead / 10 + (('0' + lead % 10) << 8);
  }
  return texts;
}();

// For each digit count, how far the eight-digit text is shifted to drop its leading zeros.
inline constexpr std::array<std::uint8_t, 11> kZeroBits = {64, 56, 48, 40, 32, 24, 16, 8, 0, 0, 0};

// Writes the decimal text of v at out and returns its end. The text goes in two stores of whole
// words, whatever its length, and without a branch on it, the second overwriting what it must of
// the first: the bytes written lie within the longest text's ten from out, and a text shorter
// than eight leaves bytes after its end for the text after it to overwrite.
[[gnu::always_inline]] inline char* writeDecimal(char* out, std::uint32_t v) {
  const int digits = digitCount(v);
  const std::uint32_t high = v / 100000000;
  const std::uint32_t lead = kLeadTexts[high];
  storeText<2>(out, lead);
  storeText<8>(out + (lead >> 16),
               eightDigitText(v - high * 100000000) >> kZeroBits[static_cast<std::size_t>(digits)]);
  return out + digits;
}

}  // namespace decimal_text_detail

// Writes the text of value at out and returns its end. It writes nothing beyond out + 10, the
// longest text's end, and leaves what it wrote after the text's end for the next text to
// overwrite.
[[gnu::always_inline]] inline char* writeDecimalValue(char* out, std::int32_t value) {
  // The sign without a branch: written always, kept only before a negative value.
  const auto bits = static_cast<std::uint32_t>(value);
  *out = '-';
  out += static_cast<int>(value < 0);
  return decimal_text_detail::writeDecimal(out, value < 0 ? 0 - bits : bits);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define CATORDER_WIDE_DECIMALS 1

// Whether the processor has what DecimalBlocks needs: AVX-512 with its byte instructions.
bool wideDecimalsSupported();

// The texts of blocks of eight values, each after a separator, laid out eight at a time.
class DecimalBlocks {
 public:
  static constexpr std::size_t kValues = 8;
  // The longest separator that goes with the values into a block.
  static constexpr std::size_t kLongestSeparator = 5;
  // The room a block needs: its text is at most 8 * (5 + 11) bytes, and its stores reach that
  // far from the cursor.
  static constexpr std::size_t kRoom = 128;

  // REQUIRES: separator.size() <= kLongestSeparator, wideDecimalsSupported().
  explicit DecimalBlocks(std::string_view separator);

  // Lays out the texts of values[0] to values[8 * blocks - 1], each after the separator, at at
  // and returns their end. REQUIRES: kRoom * blocks bytes of room at at.
  char* operator()(char* at, const std::int32_t* values, std::size_t blocks) const;

 private:
  // The bytes that each value's high digits, sign and separator are picked from.
  std::uint64_t fill_ = 0;
  // Of each 16-byte slot of a value's text, the separator's bytes.
  std::uint64_t separatorBytes_ = 0;
};
#endif

}  // namespace catorder

#endif  // CATORDER_CORE_IO_DECIMAL_TEXT_H_
