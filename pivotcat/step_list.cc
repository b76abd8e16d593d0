#include "pivotcat/step_list.h"

#include <algorithm>
#include <cstring>

#include "core/base/processor.h"
#include "core/threads/prefault.h"

#ifdef CATORDER_X86_VECTORS
#include <immintrin.h>
#endif

namespace catorder {
namespace {

// The blocks' pages are mapped ahead this far, in one call rather than a fault a page as the
// blocks reach them, and little further than the blocks come: the room is what the values would
// take whole, and a page mapped past the blocks' end costs its fault for nothing.
constexpr std::size_t kMapStep = std::size_t{1} << 20;

constexpr std::size_t kBlock = StepList::kBlock;
constexpr std::size_t kStepBytes = kBlock * sizeof(std::int16_t);
constexpr std::size_t kValueBytes = kBlock * sizeof(std::int32_t);

// What encoding a run of blocks leaves: the end of their bytes, the value they end with, and
// the least and greatest of them.
struct Encoded {
  std::byte* end;
  std::uint32_t last;
  std::int32_t low;
  std::int32_t high;
};

void markValues(std::uint64_t* valueBlocks, std::size_t block) {
  valueBlocks[block / 64] |= std::uint64_t{1} << (block % 64);
}

[[nodiscard]] bool holdsValues(const std::uint64_t* valueBlocks, std::size_t block) {
  return (valueBlocks[block / 64] >> (block % 64) & 1) != 0;
}

// Encodes the blocks of `values` at out, the first of them numbered `first` and stepping from
// found.last, and takes their extremes into found's.
Encoded encodePlain(const std::int32_t* values, std::size_t blocks, std::byte* out,
                    std::size_t first, std::uint64_t* valueBlocks, Encoded found) {
  for (std::size_t b = 0; b < blocks; ++b, values += kBlock) {
    // Without a branch a value, so that the compiler takes the block in vector steps.
    std::int16_t steps[kBlock];
    std::uint32_t outside = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
      const std::uint32_t before = i == 0 ? found.last : static_cast<std::uint32_t>(values[i - 1]);
      const std::uint32_t step = static_cast<std::uint32_t>(values[i]) - before;
      // Zero above the low 16 bits exactly when the step lies in [-32768, 32767].
      outside |= (step + 0x8000U) >> 16;
      steps[i] = static_cast<std::int16_t>(step);
      found.low = std::min(found.low, values[i]);
      found.high = std::max(found.high, values[i]);
    }
    found.last = static_cast<std::uint32_t>(values[kBlock - 1]);
    if (outside == 0) {
      std::memcpy(out, steps, kStepBytes);
      out += kStepBytes;
    } else {
      std::memcpy(out, values, kValueBytes);
      out += kValueBytes;
      markValues(valueBlocks, first + b);
    }
  }
  found.end = out;
  return found;
}

// Decodes the blocks from `first` on, whose bytes begin at `in`, into out; returns the end of
// their bytes, and sets last to the last value.
const std::byte* decodePlain(const std::byte* in, std::size_t first, std::size_t blocks,
                             const std::uint64_t* valueBlocks, std::uint32_t& last,
                             std::int32_t* out) {
  std::uint32_t value = last;
  for (std::size_t b = first; b < first + blocks; ++b, out += kBlock) {
    if (holdsValues(valueBlocks, b)) {
      std::memcpy(out, in, kValueBytes);
      in += kValueBytes;
      value = static_cast<std::uint32_t>(out[kBlock - 1]);
      continue;
    }
    std::int16_t steps[kBlock];
    std::memcpy(steps, in, kStepBytes);
    in += kStepBytes;
    for (std::size_t i = 0; i < kBlock; ++i) {
      value += static_cast<std::uint32_t>(static_cast<std::int32_t>(steps[i]));
      out[i] = static_cast<std::int32_t>(value);
    }
  }
  last = value;
  return in;
}

#ifdef CATORDER_X86_VECTORS
// GCC 12 takes the undefined lanes that AVX-512's intrinsics start from to be read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define CATORDER_STEP_TARGET gnu::target("avx512f,avx512bw,avx512vl")

// As encodePlain, a block in two registers of sixteen values.
[[CATORDER_STEP_TARGET]] Encoded encodeWide(const std::int32_t* values, std::size_t blocks,
                                            std::byte* out, std::size_t first,
                                            std::uint64_t* valueBlocks, Encoded found) {
  __m512i least = _mm512_set1_epi32(found.low);
  __m512i most = _mm512_set1_epi32(found.high);
  __m512i before = _mm512_set1_epi32(static_cast<int>(found.last));
  const __m512i bias = _mm512_set1_epi32(0x8000);
  const __m512i limit = _mm512_set1_epi32(0x10000);
  for (std::size_t b = 0; b < blocks; ++b, values += kBlock) {
    const __m512i low = _mm512_loadu_si512(values);
    const __m512i high = _mm512_loadu_si512(values + 16);
    // Each value less the one before it: the last of the block before, then its own.
    const __m512i lowSteps = _mm512_sub_epi32(low, _mm512_alignr_epi32(low, before, 15));
    const __m512i highSteps = _mm512_sub_epi32(high, _mm512_alignr_epi32(high, low, 15));
    before = high;
    least = _mm512_min_epi32(least, _mm512_min_epi32(low, high));
    most = _mm512_max_epi32(most, _mm512_max_epi32(low, high));
    const __mmask16 fit = _mm512_cmplt_epu32_mask(_mm512_add_epi32(lowSteps, bias), limit) &
                          _mm512_cmplt_epu32_mask(_mm512_add_epi32(highSteps, bias), limit);
    if (fit == 0xffff) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi32_epi16(lowSteps));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + kStepBytes / 2),
                          _mm512_cvtepi32_epi16(highSteps));
      out += kStepBytes;
    } else {
      _mm512_storeu_si512(out, low);
      _mm512_storeu_si512(out + kValueBytes / 2, high);
      out += kValueBytes;
      markValues(valueBlocks, first + b);
    }
  }
  found.low = _mm512_reduce_min_epi32(least);
  found.high = _mm512_reduce_max_epi32(most);
  found.last = static_cast<std::uint32_t>(
      _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(before, before, 15))));
  found.end = out;
  return found;
}

// Sixteen steps' sums from the first, plus `from` in every lane.
[[CATORDER_STEP_TARGET]] inline __m512i sums(__m512i steps, __m512i from) {
  const __m512i zero = _mm512_setzero_si512();
  steps = _mm512_add_epi32(steps, _mm512_alignr_epi32(steps, zero, 15));
  steps = _mm512_add_epi32(steps, _mm512_alignr_epi32(steps, zero, 14));
  steps = _mm512_add_epi32(steps, _mm512_alignr_epi32(steps, zero, 12));
  steps = _mm512_add_epi32(steps, _mm512_alignr_epi32(steps, zero, 8));
  return _mm512_add_epi32(steps, from);
}

// As decodePlain, a block in two registers of sixteen values.
[[CATORDER_STEP_TARGET]] const std::byte* decodeWide(const std::byte* in, std::size_t first,
                                                     std::size_t blocks,
                                                     const std::uint64_t* valueBlocks,
                                                     std::uint32_t& last, std::int32_t* out) {
  const __m512i lastLane = _mm512_set1_epi32(15);
  __m512i from = _mm512_set1_epi32(static_cast<int>(last));
  for (std::size_t b = first; b < first + blocks; ++b, out += kBlock) {
    __m512i low;
    __m512i high;
    if (holdsValues(valueBlocks, b)) {
      low = _mm512_loadu_si512(in);
      high = _mm512_loadu_si512(in + kValueBytes / 2);
      in += kValueBytes;
    } else {
      low = sums(_mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in))),
                 from);
      high = sums(_mm512_cvtepi16_epi32(
                      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + kStepBytes / 2))),
                  _mm512_permutexvar_epi32(lastLane, low));
      in += kStepBytes;
    }
    _mm512_storeu_si512(out, low);
    _mm512_storeu_si512(out + 16, high);
    from = _mm512_permutexvar_epi32(lastLane, high);
  }
  last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(from)));
  return in;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Whether the blocks go in AVX-512's registers: where asked for and the processor has them.
bool useWideLanes([[maybe_unused]] bool wanted) {
#ifdef CATORDER_X86_VECTORS
  return wanted && wideLanesSupported();
#else
  return false;
#endif
}

}  // namespace

StepList::StepList(std::size_t room, bool wideLanes)
    : bytes_(std::make_unique_for_overwrite<std::byte[]>(room / kBlock * kValueBytes)),
      room_(room),
      wideLanes_(useWideLanes(wideLanes)),
      valueBlocks_(room / kBlock / 64 + 1, 0) {}

void StepList::append(std::span<const std::int32_t> values) {
  if (values.empty()) return;
  if (size() == 0) low_ = high_ = values.front();
  if (pendingSize_ > 0) {
    const std::size_t n = std::min(values.size(), kBlock - pendingSize_);
    std::copy_n(values.data(), n, pending_.data() + pendingSize_);
    pendingSize_ += n;
    noteExtremes(values.first(n));
    values = values.subspan(n);
    if (pendingSize_ < kBlock) return;
    encode(pending_.data(), 1);
    pendingSize_ = 0;
  }
  const std::size_t blocks = values.size() / kBlock;
  if (used_ + blocks * kValueBytes > mapped_) {
    const std::size_t to = std::min(room_ / kBlock * kValueBytes,
                                    std::max(used_ + blocks * kValueBytes, mapped_ + kMapStep));
    prefault(bytes_.get() + mapped_, to - mapped_);
    mapped_ = to;
  }
  encode(values.data(), blocks);
  values = values.subspan(blocks * kBlock);
  std::copy(values.begin(), values.end(), pending_.begin());
  pendingSize_ = values.size();
  noteExtremes(values);
}

void StepList::noteExtremes(std::span<const std::int32_t> values) {
  for (const std::int32_t value : values) {
    low_ = std::min(low_, value);
    high_ = std::max(high_, value);
  }
}

void StepList::encode(const std::int32_t* values, std::size_t blocks) {
  if (blocks == 0) return;
  const Encoded from{.end = bytes_.get() + used_, .last = last_, .low = low_, .high = high_};
#ifdef CATORDER_X86_VECTORS
  const Encoded found =
      wideLanes_ ? encodeWide(values, blocks, from.end, blocks_, valueBlocks_.data(), from)
                 : encodePlain(values, blocks, from.end, blocks_, valueBlocks_.data(), from);
#else
  const Encoded found = encodePlain(values, blocks, from.end, blocks_, valueBlocks_.data(), from);
#endif
  used_ = static_cast<std::size_t>(found.end - bytes_.get());
  last_ = found.last;
  low_ = found.low;
  high_ = found.high;
  blocks_ += blocks;
}

void StepList::decode(Cursor& at, std::size_t blocks, std::int32_t* out) const {
  const std::byte* const in = bytes_.get() + at.byte;
#ifdef CATORDER_X86_VECTORS
  const std::byte* const end =
      wideLanes_ ? decodeWide(in, at.block, blocks, valueBlocks_.data(), at.last, out)
                 : decodePlain(in, at.block, blocks, valueBlocks_.data(), at.last, out);
#else
  const std::byte* const end = decodePlain(in, at.block, blocks, valueBlocks_.data(), at.last, out);
#endif
  at.byte = static_cast<std::size_t>(end - bytes_.get());
  at.block += blocks;
}

}  // namespace catorder
