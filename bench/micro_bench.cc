// Micro-benchmarks: one comparison at each width against the text baseline, and the reader.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/text_less.h"
#include "core/concat_key.h"
#include "core/list_reader.h"

namespace {

std::vector<std::int32_t> randomValues(std::int32_t low, std::int32_t high) {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::int32_t> pick(low, high);
  std::vector<std::int32_t> values(4096);
  for (std::int32_t& value : values) value = pick(random);
  return values;
}

template <bool (*Compare)(std::int32_t, std::int32_t)>
void comparePairs(benchmark::State& state, const std::vector<std::int32_t>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Compare(values[i & 4095], values[(i * 7 + 1) & 4095]));
    ++i;
  }
}

bool less64(std::int32_t a, std::int32_t b) { return catorder::Less<catorder::Key64>(a, b); }
bool less32(std::int32_t a, std::int32_t b) { return catorder::Less<catorder::Key32>(a, b); }

void BM_Less64NineDigits(benchmark::State& state) {
  comparePairs<less64>(state, randomValues(0, 999999999));
}
void BM_TextLess64NineDigits(benchmark::State& state) {
  comparePairs<catorder::bench::textLess64>(state, randomValues(0, 999999999));
}
void BM_Less32FourDigits(benchmark::State& state) {
  comparePairs<less32>(state, randomValues(0, 9999));
}
void BM_TextLess32FourDigits(benchmark::State& state) {
  comparePairs<catorder::bench::textLess32>(state, randomValues(0, 9999));
}

void BM_ReadValues(benchmark::State& state) {
  std::string input = "1000000\n";
  std::mt19937 random(7);
  std::uniform_int_distribution<std::int32_t> pick(0, 999999999);
  for (int i = 0; i < 1000000; ++i) input += std::to_string(pick(random)) + ' ';
  for (auto _ : state) {
    std::size_t offset = 0;
    benchmark::DoNotOptimize(catorder::readValues([&](char* buf, std::size_t size) {
      const std::size_t count = std::min(size, input.size() - offset);
      std::memcpy(buf, input.data() + offset, count);
      offset += count;
      return count;
    }));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_Less64NineDigits);
BENCHMARK(BM_TextLess64NineDigits);
BENCHMARK(BM_Less32FourDigits);
BENCHMARK(BM_TextLess32FourDigits);
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);
