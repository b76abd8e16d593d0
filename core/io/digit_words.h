// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_DIGIT_WORDS_H_
#define CATORDER_CORE_IO_DIGIT_WORDS_H_

// The readers' fast path, shared by the one-thread reader and the threads' scan of plain items.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catorder {

// The common item, a sign and at most ten digits, is read eight bytes at a time (little-endian
// words). The fast path only starts an item this far from the end of the block, so that all of
// its loads and the byte after the digits lie in the block; everything it does not take is left
// to the byte-by-byte scan, which alone crosses blocks and reports errors.
inline constexpr std::ptrdiff_t kFastMargin = 24;
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;

inline std::uint64_t loadWord(const char* bytes) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, bytes, sizeof word);
  } else {
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return word;
}

// The word's bytes as digit values, '0' to '9' becoming 0 to 9 and no other byte below 10.
inline std::uint64_t digitValues(std::uint64_t word) { return word ^ (kEachByte * '0'); }

// How many of the word's bytes, from the first, are digits (0 to 8).
inline int leadingDigits(std::uint64_t values) {
  // The top bit of a byte is set where its value is 10 or more; no byte carries into the next.
  const std::uint64_t over = ((values & (kEachByte * 0x7f)) + kEachByte * (0x80 - 10)) | values;
  return std::countr_zero(over & (kEachByte * 0x80)) / 8;
}

// How many bytes a digitRun looks at in one step.
inline constexpr std::size_t kDigitRunBytes = 32;

// How many of the kDigitRunBytes bytes from `bytes` on, from the first, are digits: all of them
// at once where the processor has SSE2, so that a value's end is found without a chain of word
// after word, each waiting on the one before. REQUIRES: kDigitRunBytes bytes readable.
inline int digitRun(const char* bytes) {
#if defined(__SSE2__)
  // A byte is a digit when it minus '0', as an unsigned byte, is at most 9.
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const auto digitBits = [&](const char* at) {
    const __m128i values =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero);
    const __m128i over = _mm_subs_epu8(values, nine);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128())));
  };
  const std::uint32_t digits = digitBits(bytes) | digitBits(bytes + 16) << 16;
  return std::countr_one(digits);
#else
  int run = 0;
  for (int word = 8; word == 8 && run < static_cast<int>(kDigitRunBytes); run += word) {
    word = leadingDigits(digitValues(loadWord(bytes + run)));
  }
  return run;
#endif
}

// The number that eight digit values spell, the first byte the most significant.
inline std::uint64_t eightDigits(std::uint64_t values) {
  values = (values * 10 + (values >> 8)) & 0x00ff00ff00ff00ff;
  values = (values * 100 + (values >> 16)) & 0x0000ffff0000ffff;
  return (values * 10000 + (values >> 32)) & 0xffffffff;
}

// The number that the first count digit values spell. REQUIRES: 1 <= count <= 8.
inline std::uint64_t firstDigits(std::uint64_t values, int count) {
  return eightDigits(values << (64 - 8 * count));
}

inline constexpr std::uint64_t kTens[] = {1, 10, 100};

// Reads a sign and one to ten digits in the 32-bit range at `at` into value and moves at past
// the digits; false, leaving at, for anything else (longer items are the byte-by-byte scan's).
// REQUIRES: kFastMargin bytes from at on are readable.
inline bool takeWordInteger(const char*& next, std::int32_t& value) {
  const char* at = next;
  // Both words are loaded at once and the sign picks one, without a branch: the sign is a coin
  // toss on mixed lists, and the next item's address waits on this one's length.
  const std::uint64_t unsignedHead = loadWord(at);
  const std::uint64_t signedHead = loadWord(at + 1);
  const auto first = static_cast<unsigned char>(unsignedHead);
  const bool negative = first == '-';
  const bool sign = negative || first == '+';
  at += static_cast<int>(sign);
  const std::uint64_t head = digitValues(sign ? signedHead : unsignedHead);
  const int headDigits = leadingDigits(head);
  if (headDigits == 0) return false;
  std::uint64_t magnitude = 0;
  if (headDigits < 8) {
    magnitude = firstDigits(head, headDigits);
    at += headDigits;
  } else {
    const std::uint64_t tail = digitValues(loadWord(at + 8));
    const int tailDigits = leadingDigits(tail);
    // Longer items (leading zeros, or out of range) are the scan's.
    if (tailDigits > 2) return false;
    magnitude = eightDigits(head) * kTens[tailDigits] +
                (tailDigits == 0 ? 0 : firstDigits(tail, tailDigits));
    at += 8 + tailDigits;
  }
  const std::uint64_t limit = (std::uint64_t{1} << 31) - (negative ? 0 : 1);
  if (magnitude > limit) return false;
  const std::uint64_t flip = 0 - static_cast<std::uint64_t>(negative);
  value = static_cast<std::int32_t>(static_cast<std::int64_t>((magnitude ^ flip) - flip));
  next = at;
  return true;
}

}  // namespace catorder

#endif  // CATORDER_CORE_IO_DIGIT_WORDS_H_
