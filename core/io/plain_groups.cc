// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/plain_groups.h"

#ifdef CATORDER_WIDE_CHUNKS
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>

#include "core/io/input_text.h"
#endif

namespace catorder {

#ifdef CATORDER_WIDE_CHUNKS
// GCC 12 takes the undefined lanes that AVX-512's intrinsics start from to be read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

#define CATORDER_GROUP_TARGET gnu::target("avx512f,avx512bw,avx512vl,bmi,bmi2,popcnt")

constexpr int kGroup = 4;  // items, one to each 16-byte lane
// Bit 0 of each lane's 16 bits, in a mask of a register's bytes.
constexpr std::uint64_t kLaneFirsts = 0x0001000100010001;
// Each lane's bytes j - 16: added to the lane's digit count, the shuffle that moves its digits
// to the lane's end and zeroes the bytes before them.
alignas(64) constexpr std::array<char, 64> kToLaneEnd = [] {
  std::array<char, 64> bytes{};
  for (int i = 0; i < 64; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 16 - 16);
  return bytes;
}();

// A chunk's items still to take.
struct Group {
  const char* chunk;
  std::uint64_t starts;     // the items' first digits not yet taken
  std::uint64_t negatives;  // bit k: the chunk's k-th item not yet taken has a '-'
};

// Takes the chunk's next four items (or as many as are left, `taken`) into out, and sets end
// just past the last one's digits; false when one is not plain (more than ten digits, or out of
// range).
[[CATORDER_GROUP_TARGET]] inline bool takeGroup(Group& group, std::int32_t* out, int& taken,
                                                const char*& end) {
  taken = std::min(kGroup, std::popcount(group.starts));
  int at[kGroup];
  for (int& position : at) {
    // An empty mask gives 64: the lane reads the bytes after the chunk, and is left out.
    position = static_cast<int>(_tzcnt_u64(group.starts));
    group.starts = _blsr_u64(group.starts);
  }
  const auto lane = [&group, &at](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(group.chunk + at[k]));
  };
  __m512i bytes = _mm512_castsi128_si512(lane(0));
  bytes = _mm512_inserti32x4(bytes, lane(1), 1);
  bytes = _mm512_inserti32x4(bytes, lane(2), 2);
  bytes = _mm512_inserti32x4(bytes, lane(3), 3);
  const __m512i values = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
  const std::uint64_t digits = _mm512_cmplt_epu8_mask(values, _mm512_set1_epi8(10));
  // Each lane's first run of digits: adding its first bit clears the run. A run of all 16 bytes
  // carries into the next lane, and is too long itself.
  const std::uint64_t run = digits & ~(digits + kLaneFirsts);
  // Each lane's digit count in all its bytes.
  const __m512i halves = _mm512_sad_epu8(_mm512_maskz_set1_epi8(run, 1), _mm512_setzero_si512());
  const __m512i counts =
      _mm512_shuffle_epi8(_mm512_add_epi64(halves, _mm512_shuffle_epi32(halves, _MM_PERM_BADC)),
                          _mm512_setzero_si512());
  const unsigned lanes = (1U << taken) - 1;
  const std::uint64_t laneFirsts = _pdep_u64(lanes, kLaneFirsts);
  if ((_mm512_cmpgt_epu8_mask(counts, _mm512_set1_epi8(10)) & laneFirsts) != 0) return false;
  const __m512i aligned =
      _mm512_shuffle_epi8(values, _mm512_add_epi8(_mm512_load_si512(kToLaneEnd.data()), counts));
  // Pairs of digits, then fours, then eights, then each lane's magnitude in both its words.
  const __m512i pairs = _mm512_maddubs_epi16(aligned, _mm512_set1_epi16(0x010a));
  const __m512i fours = _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00010064));
  const __m512i eights =
      _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), _mm512_set1_epi32(0x00012710));
  const __m512i magnitudes = _mm512_add_epi64(
      _mm512_mul_epu32(eights, _mm512_set1_epi64(100000000)), _mm512_srli_epi64(eights, 32));
  // Of each lane, its first word.
  const auto words = static_cast<__mmask8>(_pdep_u64(lanes, 0x55));
  const auto negative = static_cast<__mmask8>(_pdep_u64(group.negatives, 0x55));
  group.negatives >>= kGroup;
  const __m512i limits = _mm512_mask_blend_epi64(negative, _mm512_set1_epi64(0x7fffffff),
                                                 _mm512_set1_epi64(0x80000000));
  if ((_mm512_cmpgt_epu64_mask(magnitudes, limits) & words) != 0) return false;
  const __m512i signedValues =
      _mm512_mask_sub_epi64(magnitudes, negative, _mm512_setzero_si512(), magnitudes);
  _mm256_mask_storeu_epi32(out, static_cast<__mmask8>(lanes),
                           _mm512_cvtepi64_epi32(_mm512_maskz_compress_epi64(words, signedValues)));
  const int last = taken - 1;
  end = group.chunk + at[last] + std::popcount((run >> (16 * last)) & 0xffff);
  return true;
}

}  // namespace

// The chunks follow one another 64 bytes apart, whatever their items, so that the next one is
// read and classified while the items of this one are still being taken: a chunk that began
// where the last item of the one before ended waited on it.
[[CATORDER_GROUP_TARGET]] const char* takePlainGroups(const char* at, const char* end,
                                                      std::int32_t* out, std::size_t& taken) {
  // In a local, which the values' stores cannot be taken to overwrite.
  std::size_t count = taken;
  // The end of the last item taken: whitespace follows it. Where it lies in the chunk after its
  // own, the chunk's first digits are its, not an item's start.
  const char* after = at;
  std::uint64_t digitBefore = 0;  // whether the byte before the chunk is a digit
  for (; end - at >= kChunkMargin; at += kChunkBytes) {
    const __m512i bytes = _mm512_loadu_si512(at);
    const std::uint64_t digits =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
    const std::uint64_t minus = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('-'));
    const std::uint64_t signs = minus | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('+'));
    const std::uint64_t spaces =
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('\t')), _mm512_set1_epi8(5));
    const std::uint64_t others = ~(digits | signs | spaces);
    const std::uint64_t items = digits | signs;
    const std::uint64_t beforeDigit =
        (digits >> 1) |
        (static_cast<std::uint64_t>(isDigit(static_cast<unsigned char>(at[kChunkBytes]))) << 63);
    // As takePlainChunks: a sign that is not just before a digit or not just after whitespace,
    // or a sign in the last byte (so that no sign comes just before a chunk). A sign just after
    // the chunk before, after an item's digits, fails that chunk's test of what follows them.
    if ((others | (signs & ~beforeDigit) | (signs & (items << 1)) | (signs >> 63)) != 0) break;
    const std::uint64_t starts = digits & ~((digits << 1) | digitBefore);
    // Before the chunk there is no sign: the signs are those just before the starts within it.
    Group group{at, starts, _pext_u64(minus << 1, starts)};
    const char* last = after;
    const std::size_t first = count;
    bool plain = true;
    while (plain && group.starts != 0) {
      int inGroup = 0;
      plain = takeGroup(group, out + count, inGroup, last);
      count += static_cast<std::size_t>(inGroup);
    }
    // Within the chunk, whatever follows an item's digits is whitespace; past it, it is looked at.
    if (!plain || (last >= at + kChunkBytes && !isSpace(*last))) {
      count = first;
      break;
    }
    after = last;
    digitBefore = digits >> 63;
  }
  taken = count;
  return std::max(at, after);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace catorder
