// Micro-benchmarks: one comparison at each width against the text baseline, the reader against
// a plain std::from_chars loop, and the writer's text on lists of each shape.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/text_less.h"
#include "core/io/list_reader.h"
#include "core/io/list_writer.h"
#include "core/order/concat_key.h"

namespace {

// The seed is fixed, so each run compares the same values, and both bounds are inclusive. The
// count, 4096, is a power of two because comparePairs wraps its indexes with the mask 4095.
std::vector<std::int32_t> randomValues(std::int32_t low, std::int32_t high) {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::int32_t> pick(low, high);
  std::vector<std::int32_t> values(4096);
  for (std::int32_t& value : values) value = pick(random);
  return values;
}

// Compare is a template argument, not a run-time pointer, so the compiler can inline it into the
// timed loop. The list must hold at least 4096 values, since the indexes run up to 4095.
template <bool (*Compare)(std::int32_t, std::int32_t)>
void comparePairs(benchmark::State& state, const std::vector<std::int32_t>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The second index moves in steps of 7: i = 0 pairs places 0 and 1, i = 585 pairs 585 and 0
    // (585 * 7 + 1 = 4096). The two places differ by 6i + 1, which is odd, so no value is paired
    // with its own place.
    benchmark::DoNotOptimize(Compare(values[i & 4095], values[(i * 7 + 1) & 4095]));
    ++i;
  }
}

// These wrappers fix the key type and give the plain two-integer signature that comparePairs takes
// as its template argument.
bool less64(std::int32_t a, std::int32_t b) { return catorder::Less<catorder::Key64>(a, b); }
bool less32(std::int32_t a, std::int32_t b) { return catorder::Less<catorder::Key32>(a, b); }

// Two values of up to nine digits join to at most 18 digits, which a signed 64-bit integer holds.
void BM_Less64NineDigits(benchmark::State& state) {
  comparePairs<less64>(state, randomValues(0, 999999999));
}
// Same bounds and same seed as BM_Less64NineDigits, so both time the same pairs.
void BM_TextLess64NineDigits(benchmark::State& state) {
  comparePairs<catorder::bench::textLess64>(state, randomValues(0, 999999999));
}
// Two values below 10000 join to at most 99999999, which fits 32 bits, so std::stoi in the text
// baseline does not throw on these pairs either.
void BM_Less32FourDigits(benchmark::State& state) {
  comparePairs<less32>(state, randomValues(0, 9999));
}
void BM_TextLess32FourDigits(benchmark::State& state) {
  comparePairs<catorder::bench::textLess32>(state, randomValues(0, 9999));
}

// A million nine-digit values after their count, as the whole-program benchmark writes them.
const std::string& listText() {
  // Built at the first call and kept, so both reading benchmarks parse the same bytes. They call
  // this before their timed loops, which leaves the building out of the measurement.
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
    // Starts over in each iteration; otherwise the second one would find the text already used up.
    std::size_t offset = 0;
    // The lambda stands in for a read call: it copies at most size bytes and returns 0 once the
    // text is used up.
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
    // Steps over the count: the line break is at offset 7, so the values begin at offset 8.
    const char* p = input.data() + input.find('\n') + 1;
    const char* const end = input.data() + input.size();
    for (std::int32_t& value : values) {
      // std::from_chars does not skip leading whitespace, so the spaces have to be passed before
      // the next value.
      p = std::from_chars(p, end, value).ptr;
      while (p != end && *p == ' ') ++p;
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

// The shapes of list that the writer is timed on: their digit counts, and whether signs mix.
enum class Shape { kNineDigits, kBelow1e4, kMixedSigns, kUniform32, kEachLength };

std::vector<std::int32_t> shapedValues(Shape shape) {
  std::mt19937 random(11);
  std::vector<std::int32_t> values(1000000);
  // The 64-bit type holds the bounds of every shape. kEachLength leaves this default range unused
  // and draws from its own below.
  std::uniform_int_distribution<std::int64_t> pick;
  switch (shape) {
    case Shape::kNineDigits:
      pick = decltype(pick)(100000000, 999999999);
      break;
    case Shape::kBelow1e4:
      pick = decltype(pick)(0, 9999);
      break;
    case Shape::kMixedSigns:
      pick = decltype(pick)(-999999999, 999999999);
      break;
    case Shape::kUniform32:
      pick = decltype(pick)(INT32_MIN, INT32_MAX);
      break;
    case Shape::kEachLength:
      break;
  }
  // Every length of 1 to 10 digits equally likely, and either sign: the length is no guess.
  const std::int64_t tens[] = {1,       10,       100,       1000,       10000,     100000,
                               1000000, 10000000, 100000000, 1000000000, 2147483648};
  std::uniform_int_distribution<int> length(1, 10);
  for (std::int32_t& value : values) {
    if (shape != Shape::kEachLength) {
      value = static_cast<std::int32_t>(pick(random));
      continue;
    }
    const int digits = length(random);
    // tens[digits - 1] is the smallest value of that length: 3 digits give 100 to 999. One digit
    // starts at 0, not 1, and ten digits end at 2147483647, so that the magnitude and its negative
    // both fit 32 bits.
    const std::int64_t low = digits == 1 ? 0 : tens[digits - 1];
    const std::int64_t magnitude =
        std::uniform_int_distribution<std::int64_t>(low, tens[digits] - 1)(random);
    value = static_cast<std::int32_t>(random() % 2 == 0 ? magnitude : -magnitude);
  }
  return values;
}

// The text of a million values laid into a 64 KiB buffer whose full buffers are dropped: the
// writer's formatting alone, without the writes.
void BM_LayOutValues(benchmark::State& state, Shape shape, const char* separator) {
  const std::vector<std::int32_t> values = shapedValues(shape);
  const catorder::WriteRules rules{.separator = separator, .newline = true};
  std::vector<char> room(std::size_t{64} * 1024);
  std::size_t bytes = 0;
  // The callback only counts the bytes it is handed and keeps none of the text.
  catorder::TextBuffer out(room, [&](std::string_view text) { bytes += text.size(); });
  for (auto _ : state) {
    out.handOn(catorder::layOutValues(out, out.begin(), values, rules, {}));
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
  // bytes already adds up over all iterations, so it is not multiplied by their number as the
  // items are.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

}  // namespace

// Each iteration lays out a million values, hence milliseconds. The empty separator here is the
// base for the comma runs of the same shape below.
BENCHMARK_CAPTURE(BM_LayOutValues, nine_digits, Shape::kNineDigits, "")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, below1e4, Shape::kBelow1e4, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, mixed_signs, Shape::kMixedSigns, "")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, uniform32, Shape::kUniform32, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, each_length, Shape::kEachLength, "")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, nine_digits_comma, Shape::kNineDigits, ",")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayOutValues, each_length_comma, Shape::kEachLength, ",")
    ->Unit(benchmark::kMillisecond);
// A separator of seven bytes, to set against the runs with none and with one byte on the same
// values.
BENCHMARK_CAPTURE(BM_LayOutValues, nine_digits_long_separator, Shape::kNineDigits, ", then ")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Less64NineDigits);
BENCHMARK(BM_TextLess64NineDigits);
BENCHMARK(BM_Less32FourDigits);
BENCHMARK(BM_TextLess32FourDigits);
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsLoop)->Unit(benchmark::kMillisecond);
