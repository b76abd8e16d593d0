// Baseline and reference: each non-negative value turned into a string once, then std::sort
// comparing s + t with t + s; the negative values after them, the one nearest zero first. Reads
// and writes like the programs. Its order comes from the texts alone, never from a key, so it
// answers every list of 32-bit values (as the programs do) and the benchmark checks the programs'
// bytes against it.

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/cli/program.h"
#include "core/number_list.h"

int main(int argc, char** argv) {
  static constexpr catorder::Arranger kArranger{
      .name = "strings-sort",
      .method = "Benchmark baseline: std::sort over strings.\n",
      .sort =
          [](const catorder::Options& /*options*/) {
            using catorder::d;
            const auto negatives =
                std::partition(d.begin(), d.end(), [](std::int32_t value) { return value >= 0; });
            std::vector<std::string> texts;
            texts.reserve(static_cast<std::size_t>(negatives - d.begin()));
            std::transform(d.begin(), negatives, std::back_inserter(texts),
                           [](std::int32_t value) { return std::to_string(value); });
            std::sort(texts.begin(), texts.end(),
                      [](const std::string& s, const std::string& t) { return s + t > t + s; });
            // Back into the list as the order of the original values, so that writeList runs.
            std::transform(texts.begin(), texts.end(), d.begin(),
                           [](const std::string& text) { return std::stoi(text); });
            std::sort(negatives, d.end(), std::greater<>());
          },
  };
  return catorder::runArranger(kArranger, argc, argv);
}
