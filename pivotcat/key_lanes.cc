#include "pivotcat/key_lanes.h"

#include "core/base/processor.h"
#include "core/order/written_order.h"

#ifdef CATORDER_X86_VECTORS
#include <immintrin.h>

#include <array>
#endif

namespace catorder {

#ifdef CATORDER_X86_VECTORS
// GCC 12 takes the undefined lanes that AVX-512's intrinsics start from to be read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

#define CATORDER_KEY_TARGET gnu::target("avx512f,avx512dq,avx512vl")

// The tables that orderKey and valueOfOrderKey (core/order/order_key.h) read by digit count, as
// two registers each: a permute by each lane's digit count then reads its row, where a
// table lookup a value would be a gather.
struct Rows {
  alignas(64) std::array<std::uint64_t, 16> times{};
  alignas(64) std::array<std::uint64_t, 16> leadFactors{};
  alignas(64) std::array<std::uint64_t, 16> leadingFactors{};
  alignas(64) std::array<std::uint64_t, 16> leadingShifts{};  // less 64: of the high half
};

constexpr Rows kRows = [] {
  using namespace order_key_detail;
  Rows rows;
  for (std::size_t digits = 1; digits <= 10; ++digits) {
    rows.times[digits] = kRepeat<kRepeatedDigits>[digits].times;
    rows.leadFactors[digits] = kRepeat<kRepeatedDigits>[digits].leadFactor;
    rows.leadingFactors[digits] = kLeading[digits].factor;
    rows.leadingShifts[digits] = kLeading[digits].shift - 64;
  }
  return rows;
}();

// A table of kRows in two registers.
struct Table {
  __m512i low;
  __m512i high;
};

[[CATORDER_KEY_TARGET]] inline Table loadTable(const std::array<std::uint64_t, 16>& rows) {
  return {_mm512_load_si512(rows.data()), _mm512_load_si512(rows.data() + 8)};
}

[[CATORDER_KEY_TARGET]] inline __m512i lookUp(const Table& table, __m512i digits) {
  return _mm512_permutex2var_epi64(table.low, digits, table.high);
}

// Each 32-bit lane's digit count, as digitCount gives it for the lane as unsigned (a negative
// value takes ten, which its key does not read): one more for every power of ten it reaches.
[[CATORDER_KEY_TARGET]] inline __m512i digitCounts(__m512i values) {
  __m512i digits = _mm512_set1_epi32(1);
  std::uint32_t power = 10;
  for (int step = 0; step < 9; ++step, power *= 10) {
    const __mmask16 reached =
        _mm512_cmpge_epu32_mask(values, _mm512_set1_epi32(static_cast<int>(power)));
    digits = _mm512_mask_add_epi32(digits, reached, digits, _mm512_set1_epi32(1));
  }
  return digits;
}

// What keysInLanes reads for every value.
struct KeyTables {
  Table times;
  Table leadFactors;
  __m512i flip;
};

// writtenOrderKey on eight values, given their digit counts: orderKey's steps in each lane, the
// sign chosen by a mask as there. The high half of value * leadFactor, for a value below 2^32,
// is that of value * (the factor's high half) with the high half of value * (its low half)
// added: the products of 32-bit halves that the lanes have.
[[CATORDER_KEY_TARGET]] inline __m512i eightKeys(__m256i values, __m256i digitCounts,
                                                 const KeyTables& tables) {
  using namespace order_key_detail;
  const __m512i value = _mm512_cvtepu32_epi64(values);
  const __m512i digits = _mm512_cvtepu32_epi64(digitCounts);
  const __m512i factor = lookUp(tables.leadFactors, digits);
  const __m512i high = _mm512_mul_epu32(value, _mm512_srli_epi64(factor, 32));
  const __m512i low = _mm512_mul_epu32(value, factor);
  const __m512i lead = _mm512_srli_epi64(_mm512_add_epi64(high, _mm512_srli_epi64(low, 32)), 32);
  const __m512i repeated =
      _mm512_add_epi64(_mm512_mullo_epi64(value, lookUp(tables.times, digits)), lead);
  const __m512i nonNegative = _mm512_add_epi64(
      _mm512_add_epi64(_mm512_set1_epi64(static_cast<long long>(kNonNegativeBase)), digits),
      _mm512_slli_epi64(repeated, kOrderKeyDigitBits));
  const __m512i negative =
      _mm512_slli_epi64(_mm512_xor_si512(value, _mm512_set1_epi64(0x80000000)), kNegativeShift);
  const __mmask8 isNegative = _mm256_cmplt_epi32_mask(values, _mm256_setzero_si256());
  return _mm512_xor_si512(_mm512_mask_blend_epi64(isNegative, nonNegative, negative), tables.flip);
}

// The keys of the values up to the last whole sixteen; returns how many.
[[CATORDER_KEY_TARGET]] std::size_t keysInLanes(const std::int32_t* values, std::size_t size,
                                                std::uint64_t* keys) {
  const KeyTables tables{
      .times = loadTable(kRows.times),
      .leadFactors = loadTable(kRows.leadFactors),
      .flip = _mm512_set1_epi64(static_cast<long long>(written_order_detail::keyFlip()))};
  std::size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const __m512i sixteen = _mm512_loadu_si512(values + at);
    const __m512i digits = digitCounts(sixteen);
    _mm512_storeu_si512(keys + at, eightKeys(_mm512_castsi512_si256(sixteen),
                                             _mm512_castsi512_si256(digits), tables));
    _mm512_storeu_si512(keys + at + 8, eightKeys(_mm512_extracti64x4_epi64(sixteen, 1),
                                                 _mm512_extracti64x4_epi64(digits, 1), tables));
  }
  return at;
}

// The high half of each lane's 128-bit product a * b, from the four products of their 32-bit
// halves: the middle column (the low product's high half and the cross products' low halves)
// carries into the high one.
[[CATORDER_KEY_TARGET]] inline __m512i highHalves(__m512i a, __m512i b) {
  const __m512i lowHalf = _mm512_set1_epi64(0xffffffff);
  const __m512i aHigh = _mm512_srli_epi64(a, 32);
  const __m512i bHigh = _mm512_srli_epi64(b, 32);
  const __m512i lowLow = _mm512_mul_epu32(a, b);
  const __m512i highLow = _mm512_mul_epu32(aHigh, b);
  const __m512i lowHigh = _mm512_mul_epu32(a, bHigh);
  const __m512i highHigh = _mm512_mul_epu32(aHigh, bHigh);
  const __m512i middle = _mm512_add_epi64(
      _mm512_add_epi64(_mm512_srli_epi64(lowLow, 32), _mm512_and_si512(highLow, lowHalf)),
      _mm512_and_si512(lowHigh, lowHalf));
  return _mm512_add_epi64(
      _mm512_add_epi64(highHigh, _mm512_srli_epi64(middle, 32)),
      _mm512_add_epi64(_mm512_srli_epi64(highLow, 32), _mm512_srli_epi64(lowHigh, 32)));
}

// What valuesInLanes reads for every key.
struct ValueTables {
  Table factors;
  Table shifts;
  __m512i flip;
};

// valueOfWrittenOrderKey on eight keys: valueOfOrderKey's steps in each lane.
[[CATORDER_KEY_TARGET]] inline __m256i eightValues(__m512i keys, const ValueTables& tables) {
  using namespace order_key_detail;
  const __m512i base = _mm512_set1_epi64(static_cast<long long>(kNonNegativeBase));
  const __m512i key = _mm512_xor_si512(keys, tables.flip);
  const __m512i above = _mm512_sub_epi64(key, base);
  const __m512i digits = _mm512_and_si512(above, _mm512_set1_epi64((1 << kOrderKeyDigitBits) - 1));
  const __m512i nonNegative = _mm512_srlv_epi64(
      highHalves(_mm512_srli_epi64(above, kOrderKeyDigitBits), lookUp(tables.factors, digits)),
      lookUp(tables.shifts, digits));
  const __m512i negative =
      _mm512_xor_si512(_mm512_srli_epi64(key, kNegativeShift), _mm512_set1_epi64(0x80000000));
  const __mmask8 isNegative = _mm512_cmplt_epu64_mask(key, base);
  return _mm512_cvtepi64_epi32(_mm512_mask_blend_epi64(isNegative, nonNegative, negative));
}

// The values of the keys up to the last whole eight; returns how many.
[[CATORDER_KEY_TARGET]] std::size_t valuesInLanes(const std::uint64_t* keys, std::size_t size,
                                                  std::int32_t* values) {
  const ValueTables tables{
      .factors = loadTable(kRows.leadingFactors),
      .shifts = loadTable(kRows.leadingShifts),
      .flip = _mm512_set1_epi64(static_cast<long long>(written_order_detail::keyFlip()))};
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + at),
                        eightValues(_mm512_loadu_si512(keys + at), tables));
  }
  return at;
}

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

void writtenOrderKeys(const std::int32_t* values, std::size_t size, std::uint64_t* keys) {
  std::size_t at = 0;
#ifdef CATORDER_X86_VECTORS
  if (wideLanesSupported()) at = keysInLanes(values, size, keys);
#endif
  for (; at < size; ++at) keys[at] = writtenOrderKey(values[at]);
}

void valuesOfWrittenOrderKeys(const std::uint64_t* keys, std::size_t size, std::int32_t* values) {
  std::size_t at = 0;
#ifdef CATORDER_X86_VECTORS
  if (wideLanesSupported()) at = valuesInLanes(keys, size, values);
#endif
  for (; at < size; ++at) values[at] = valueOfWrittenOrderKey(keys[at]);
}

}  // namespace catorder
