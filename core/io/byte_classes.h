// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_BYTE_CLASSES_H_
#define CATORDER_CORE_IO_BYTE_CLASSES_H_

// The one-thread reader's bulk path: 64 bytes of input classified at once, so that where each
// item begins comes from bit masks rather than from the end of the item before it. Read one
// item at a time, the next item's address waits on this one's length, and the parse is a chain
// of dependent loads; from the masks the items of a chunk are parsed independently.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/base/processor.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io/digit_words.h"
#include "core/io/input_text.h"

namespace catorder {

inline constexpr std::ptrdiff_t kChunkBytes = 64;
// A chunk's items may start at its last byte, and the word path reads kFastMargin bytes from an
// item's start.
inline constexpr std::ptrdiff_t kChunkMargin = kChunkBytes + kFastMargin;

// Bit i of each mask is about byte i of a chunk.
struct ByteClasses {
  std::uint64_t digits = 0;
  std::uint64_t signs = 0;   // '+' and '-'
  std::uint64_t others = 0;  // neither digits, nor signs, nor whitespace
};

#if defined(__SSE2__)
inline ByteClasses classifyChunk(const char* at) {
  // Signed byte comparisons of c + (128 - first) against -128 + size test first <= c <
  // first + size as unsigned bytes.
  const auto inRange = [](__m128i bytes, char first, char size) {
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - first)));
    return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + size)));
  };
  ByteClasses classes;
  std::uint64_t plain = 0;
  for (std::ptrdiff_t part = 0; part < 4; ++part) {
    __m128i bytes;
    std::memcpy(&bytes, at + 16 * part, sizeof bytes);
    const __m128i digits = inRange(bytes, '0', 10);
    const __m128i signs = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')));
    const __m128i spaces =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), inRange(bytes, '\t', 5));
    const auto mask = [part](__m128i lanes) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)))
             << (16 * part);
    };
    classes.digits |= mask(digits);
    classes.signs |= mask(signs);
    plain |= mask(_mm_or_si128(_mm_or_si128(digits, signs), spaces));
  }
  classes.others = ~plain;
  return classes;
}
#else
inline ByteClasses classifyChunk(const char* at) {
  ByteClasses classes;
  for (int i = 0; i < kChunkBytes; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (isDigit(c)) {
      classes.digits |= bit;
    } else if (c == '-' || c == '+') {
      classes.signs |= bit;
    } else if (!isSpace(c)) {
      classes.others |= bit;
    }
  }
  return classes;
}
#endif

enum class ChunkScan {
  kTaken,     // the chunk's items, or `left` of them, were taken
  kNotPlain,  // the chunk holds something else: nothing was taken
  kStopped,   // an item that the word path does not take: next is at its start
};

// What both ways of taking a chunk's items first ask of its classes: nullopt, with a bit set in
// starts where each item's digits begin, when the chunk is one to take; otherwise how the scan
// of it ends (next moved past a chunk of whitespace, to a sign in its last byte, if any).
inline std::optional<ChunkScan> chunkItemStarts(const ByteClasses& classes, const char*& next,
                                                std::uint64_t& starts) {
  const char* const at = next;
  const std::uint64_t beforeDigit =
      (classes.digits >> 1) |
      (static_cast<std::uint64_t>(isDigit(static_cast<unsigned char>(at[kChunkBytes]))) << 63);
  if ((classes.others | (classes.signs & ~beforeDigit) | (classes.digits & 1)) != 0) {
    return ChunkScan::kNotPlain;
  }
  starts = classes.digits & ~(classes.digits << 1);
  if (starts == 0) {
    // Whitespace, and perhaps a sign in the last byte, which then starts the next chunk.
    next = at + kChunkBytes - 1;
    return ChunkScan::kTaken;
  }
  return std::nullopt;
}

// Takes the items whose digits start in the 64 bytes from next, at most `left` of them, each by
// takeWordInteger, into sink, and moves next just past the last one's digits (past the chunk's
// whitespace when it holds none). Only a chunk of whitespace, digits and signs that each come
// before a digit is taken: that is every byte the items' scan would see up to the last item, so
// the values and where they end are the scan's.
// REQUIRES: kChunkMargin bytes from next on are readable, the byte at next is not a digit, and
// left > 0.
template <class Sink>
ChunkScan takeChunkIntegers(const char*& next, std::int64_t& left, const Sink& sink) {
  const char* const at = next;
  const ByteClasses classes = classifyChunk(at);
  std::uint64_t starts = 0;
  if (const std::optional<ChunkScan> done = chunkItemStarts(classes, next, starts)) return *done;
  for (;;) {
    const int digitAt = std::countr_zero(starts);
    starts &= starts - 1;
    const char* item = at + digitAt - static_cast<int>((classes.signs >> (digitAt - 1)) & 1);
    const char* const itemStart = item;
    std::int32_t value = 0;
    if (!takeWordInteger(item, value)) {
      next = itemStart;
      return ChunkScan::kStopped;
    }
    sink(value);
    next = item;
    --left;
    if (starts == 0 || left == 0) return ChunkScan::kTaken;
  }
}

#ifdef CATORDER_X86_VECTORS
#define CATORDER_WIDE_CHUNKS 1

// The same with AVX2 and SSE4.1, where the processor has them (avx2Supported,
// core/base/processor.h): a chunk classified in two 32-byte lanes, and each item's digits aligned
// to the end of a 16-byte lane and spelled out in four vector steps, rather than three word
// multiplications a word. The 64-byte steps of the scan of plain items (core/io/plain_groups.h)
// and of the writers' blocks of decimals (core/io/decimal_text.h) take wideLanesSupported.

namespace byte_classes_detail {

// For each digit count, the shuffle that moves that many bytes to the end of a lane and zeroes
// the rest.
inline constexpr auto kAlignDigits = [] {
  struct Rows {
    alignas(16) char bytes[11][16];
  } rows{};
  for (int digits = 0; digits <= 10; ++digits) {
    for (int j = 0; j < 16; ++j) {
      const int from = j - (16 - digits);
      rows.bytes[digits][j] = static_cast<char>(from >= 0 ? from : 0x80);
    }
  }
  return rows;
}();

// Lanes set where first <= byte < first + size, as unsigned bytes: signed comparisons of
// byte + (128 - first) against -128 + size.
[[gnu::target("avx2")]] inline __m256i bytesInRange(__m256i bytes, char first, char size) {
  const __m256i shifted = _mm256_add_epi8(bytes, _mm256_set1_epi8(static_cast<char>(0x80 - first)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + size)), shifted);
}

[[gnu::target("avx2")]] inline std::uint64_t laneMask(__m256i lanes, std::ptrdiff_t part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes)))
         << (32 * part);
}

[[gnu::target("avx2")]] inline ByteClasses classifyChunkWide(const char* at) {
  ByteClasses classes;
  std::uint64_t plain = 0;
  for (std::ptrdiff_t part = 0; part < 2; ++part) {
    __m256i bytes;
    std::memcpy(&bytes, at + 32 * part, sizeof bytes);
    const __m256i digits = bytesInRange(bytes, '0', 10);
    const __m256i signs = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-')),
                                          _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')));
    const __m256i spaces = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                                           bytesInRange(bytes, '\t', 5));
    classes.digits |= laneMask(digits, part);
    classes.signs |= laneMask(signs, part);
    plain |= laneMask(_mm256_or_si256(_mm256_or_si256(digits, signs), spaces), part);
  }
  classes.others = ~plain;
  return classes;
}

// The magnitude of the one to ten digits at `digits` and how many there are; 0 digits when there
// are more than ten.
struct Digits {
  std::uint64_t magnitude;
  int count;
};

[[gnu::target("avx2")]] inline Digits spellDigits(const char* digits) {
  __m128i bytes;
  std::memcpy(&bytes, digits, sizeof bytes);
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  const int count = std::countr_zero(~static_cast<unsigned>(_mm_movemask_epi8(isDigit)));
  if (count > 10) return {0, 0};
  __m128i align;
  std::memcpy(&align, kAlignDigits.bytes[count], sizeof align);
  const __m128i aligned = _mm_shuffle_epi8(values, align);
  // Pairs of digits (first * 10 + second), then fours, then eights, the first in the low half.
  const __m128i pairs = _mm_maddubs_epi16(aligned, _mm_set1_epi16(0x010a));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  const auto both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
  return {(both & 0xffffffff) * 100000000 + (both >> 32), count};
}

// The chunk item whose digits begin at `digits`, with a '-' just before them as its sign, as
// both parses of whole chunks take it: sets value and returns where its digits end, or nullptr
// when it has more than ten digits or lies outside the 32-bit range (a slower path's business).
[[gnu::target("avx2")]] inline const char* takeChunkItem(const char* digits, std::int32_t& value) {
  const bool negative = digits[-1] == '-';
  const Digits spelled = spellDigits(digits);
  const std::uint64_t limit = (std::uint64_t{1} << 31) - (negative ? 0 : 1);
  if (spelled.count == 0 || spelled.magnitude > limit) return nullptr;
  const std::uint64_t flip = 0 - static_cast<std::uint64_t>(negative);
  value = static_cast<std::int32_t>(static_cast<std::int64_t>((spelled.magnitude ^ flip) - flip));
  return digits + spelled.count;
}

}  // namespace byte_classes_detail

template <class Sink>
[[gnu::target("avx2")]] ChunkScan takeChunkIntegersWide(const char*& next, std::int64_t& left,
                                                        const Sink& sink) {
  using namespace byte_classes_detail;
  const char* const at = next;
  const ByteClasses classes = classifyChunkWide(at);
  std::uint64_t starts = 0;
  if (const std::optional<ChunkScan> done = chunkItemStarts(classes, next, starts)) return *done;
  for (;;) {
    const int digitAt = std::countr_zero(starts);
    starts &= starts - 1;
    const char* const digits = at + digitAt;
    std::int32_t value = 0;
    const char* const after = takeChunkItem(digits, value);
    if (after == nullptr) {
      next = digits - static_cast<int>((classes.signs >> (digitAt - 1)) & 1);
      return ChunkScan::kStopped;
    }
    sink(value);
    next = after;
    --left;
    if (starts == 0 || left == 0) return ChunkScan::kTaken;
  }
}
#endif

}  // namespace catorder

#endif  // CATORDER_CORE_IO_BYTE_CLASSES_H_
