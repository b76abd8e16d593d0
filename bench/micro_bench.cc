// Micro-benchmarks: one comparison at each width against the text baseline, and the reader
// against a plain std::from_chars loop.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/text_less.h"
#include "core/io/list_reader.h"
#include "core/order/concat_key.h"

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

// A million nine-digit values after their count, as the whole-program benchmark writes them.
const std::string& listText() {
  static const std::string input = [] {
    std::string text = "1000000\n";
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> pick(0, 999999999);
    for (int i = 0; i < 1000000; ++i) text += std::to_string(pick(random)) + ' ';
    return text;
  }();
  return input;
}

void BM_ReadValues(benchmark::State& state) {
  const std::string& input = listText();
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

// The plain baseline's parse of the same text, for scale: std::from_chars between spaces.
void BM_FromCharsLoop(benchmark::State& state) {
  const std::string& input = listText();
  std::vector<std::int32_t> values(1000000);
  for (auto _ : state) {
    const char* p = input.data() + input.find('\n') + 1;
    const char* const end = input.data() + input.size();
    for (std::int32_t& value : values) {
      p = std::from_chars(p, end, value).ptr;
      while (p != end && *p == ' ') ++p;
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_Less64NineDigits);
BENCHMARK(BM_TextLess64NineDigits);
BENCHMARK(BM_Less32FourDigits);
BENCHMARK(BM_TextLess32FourDigits);
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsLoop)->Unit(benchmark::kMillisecond);
