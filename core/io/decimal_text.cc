// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/decimal_text.h"

#ifdef CATORDER_WIDE_DECIMALS
#include <immintrin.h>

#include <array>
#include <cassert>
#include <cstddef>

#include "core/base/processor.h"
#endif

namespace catorder {

#ifdef CATORDER_WIDE_DECIMALS
bool wideDecimalsSupported() { return wideLanesSupported(); }

// GCC 12 takes the undefined lanes that AVX-512's intrinsics start from to be read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// A value's text is laid out in a slot of 16 bytes: the separator ending at byte 4, the sign at
// byte 5, the two digits before the last eight at bytes 6 and 7, and the last eight from byte 8;
// the bytes of its text are then pressed together, four slots at once. Its digits come from a
// word of eight digits a value, and the rest from a word a value of the two digits before them
// (bytes 0 and 1), the sign (byte 2) and the separator (ending at byte 7).
constexpr int kSignByte = 2;

// For each byte of four slots, where it is picked from: byte i of value v's word of digits is
// 8 * v + i, and of its other word 64 + 8 * v + i.
constexpr std::array<char, 64> slotBytes(int firstValue) {
  std::array<char, 64> picks{};
  for (std::size_t at = 0; at < picks.size(); ++at) {
    const int value = firstValue + static_cast<int>(at / 16);
    const int byte = static_cast<int>(at % 16);
    int pick = 0;
    if (byte < 5) {
      pick = 64 + 8 * value + 3 + byte;
    } else if (byte == 5) {
      pick = 64 + 8 * value + kSignByte;
    } else if (byte < 8) {
      pick = 64 + 8 * value + byte - 6;
    } else {
      pick = 8 * value + byte - 8;
    }
    picks[at] = static_cast<char>(pick);
  }
  return picks;
}

constexpr std::array<char, 64> kFirstSlots = slotBytes(0);
constexpr std::array<char, 64> kLastSlots = slotBytes(4);

// Of each slot, one bit in the given byte.
constexpr std::uint64_t eachSlot(int byte) { return std::uint64_t{0x0001000100010001} << byte; }
// Of each slot, the bytes of the ten digits.
constexpr std::uint64_t kDigitBytes = std::uint64_t{0xffc0ffc0ffc0ffc0};

#define CATORDER_WIDE_TARGET \
  gnu::target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")

// Each value's last eight digits in its 64-bit lane, and its first two in the other word's.
// The steps are those of eightDigitText (core/io/decimal_text.h), on every lane at once.
[[CATORDER_WIDE_TARGET]] inline void spellDigits(__m256i values, std::uint64_t fill,
                                                 __m512i& digits, __m512i& leads) {
  const __m512i magnitudes = _mm512_cvtepu32_epi64(_mm256_abs_epi32(values));
  // The quotients by 10^8 and 10^4 of values below 2^32, as the compiler makes them.
  const __m512i high =
      _mm512_srli_epi64(_mm512_mul_epu32(magnitudes, _mm512_set1_epi64(0x55E63B89)), 57);
  const __m512i low =
      _mm512_sub_epi64(magnitudes, _mm512_mul_epu32(high, _mm512_set1_epi64(100000000)));
  const __m512i upper = _mm512_srli_epi64(_mm512_mul_epu32(low, _mm512_set1_epi64(0xD1B71759)), 45);
  const __m512i lower = _mm512_sub_epi64(low, _mm512_mul_epu32(upper, _mm512_set1_epi64(10000)));
  // Four digits in 16-bit lanes 0 and 2, then pairs in all four, then digits in bytes.
  const __m512i halves = _mm512_or_si512(upper, _mm512_slli_epi64(lower, 32));
  const __m512i hundreds =
      _mm512_srli_epi16(_mm512_mulhi_epu16(halves, _mm512_set1_epi16(5243)), 3);
  const __m512i pairs = _mm512_or_si512(
      hundreds,
      _mm512_slli_epi32(
          _mm512_sub_epi16(halves, _mm512_mullo_epi16(hundreds, _mm512_set1_epi16(100))), 16));
  const __m512i tens = _mm512_mulhi_epu16(pairs, _mm512_set1_epi16(6554));
  const __m512i ones = _mm512_sub_epi16(pairs, _mm512_mullo_epi16(tens, _mm512_set1_epi16(10)));
  digits =
      _mm512_or_si512(_mm512_or_si512(tens, _mm512_slli_epi16(ones, 8)), _mm512_set1_epi8('0'));
  const __m512i highTens = _mm512_mulhi_epu16(high, _mm512_set1_epi16(6554));
  const __m512i highOnes =
      _mm512_sub_epi16(high, _mm512_mullo_epi16(highTens, _mm512_set1_epi16(10)));
  leads = _mm512_or_si512(_mm512_or_si512(highTens, _mm512_slli_epi16(highOnes, 8)),
                          _mm512_set1_epi64(static_cast<long long>(fill)));
}

// Lays out four slots' texts at at and returns their end: of each, the separator's bytes, the
// sign where the value is negative, and its digits from the first that is not 0 (or the last).
[[CATORDER_WIDE_TARGET]] inline char* pressSlots(char* at, __m512i slots, unsigned negative,
                                                 std::uint64_t separatorBytes) {
  // Of each slot, the digits that are not 0, and its last digit, which is written always.
  const std::uint64_t shown =
      (_mm512_cmpneq_epi8_mask(slots, _mm512_set1_epi8('0')) & kDigitBytes) | eachSlot(15);
  // Each slot's bytes up to its first shown digit, then every byte from it to the slot's end.
  const std::uint64_t upToFirst = shown ^ (shown - eachSlot(0));
  const std::uint64_t digits = ~((upToFirst >> 1) & ~eachSlot(15));
  const std::uint64_t kept = digits | separatorBytes | _pdep_u64(negative, eachSlot(5));
  _mm512_storeu_si512(at, _mm512_maskz_compress_epi8(kept, slots));
  return at + static_cast<std::ptrdiff_t>(_mm_popcnt_u64(kept));
}

[[CATORDER_WIDE_TARGET]] char* layBlocks(char* at, const std::int32_t* values, std::size_t blocks,
                                         std::uint64_t fill, std::uint64_t separatorBytes) {
  const __m512i firstSlots = _mm512_loadu_si512(kFirstSlots.data());
  const __m512i lastSlots = _mm512_loadu_si512(kLastSlots.data());
  for (; blocks > 0; --blocks, values += DecimalBlocks::kValues) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    const unsigned negative = _mm256_movepi32_mask(block);
    __m512i digits;
    __m512i leads;
    spellDigits(block, fill, digits, leads);
    at = pressSlots(at, _mm512_permutex2var_epi8(digits, firstSlots, leads), negative & 15,
                    separatorBytes);
    at = pressSlots(at, _mm512_permutex2var_epi8(digits, lastSlots, leads), negative >> 4,
                    separatorBytes);
  }
  return at;
}

}  // namespace

DecimalBlocks::DecimalBlocks(std::string_view separator) {
  assert(separator.size() <= kLongestSeparator);
  fill_ = std::uint64_t{'0'} | std::uint64_t{'0'} << 8 | std::uint64_t{'-'} << (8 * kSignByte);
  for (std::size_t i = 0; i < separator.size(); ++i) {
    const std::size_t byte = 8 - separator.size() + i;
    fill_ |= std::uint64_t{static_cast<unsigned char>(separator[i])} << (8 * byte);
    separatorBytes_ |= eachSlot(static_cast<int>(5 - separator.size() + i));
  }
}

char* DecimalBlocks::operator()(char* at, const std::int32_t* values, std::size_t blocks) const {
  return layBlocks(at, values, blocks, fill_, separatorBytes_);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace catorder
