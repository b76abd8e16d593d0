// Baseline: each value turned into a string once, then std::sort comparing s + t with t + s.
// Reads and writes like the programs; arranges non-negative values only the same way.

#include <algorithm>
#include <string>
#include <vector>

#include "core/number_list.h"
#include "core/program.h"

int main(int argc, char** argv) {
  static constexpr catorder::Arranger kArranger{
      .name = "strings-sort",
      .method = "Benchmark baseline: std::sort over strings.\n",
      .sort =
          [](const catorder::Options& /*options*/) {
            std::vector<std::string> texts;
            texts.reserve(catorder::d.size());
            for (const std::int32_t value : catorder::d) texts.push_back(std::to_string(value));
            std::sort(texts.begin(), texts.end(),
                      [](const std::string& s, const std::string& t) { return s + t > t + s; });
            // Back into the list as the order of the original values, so that writeList runs.
            std::transform(texts.begin(), texts.end(), catorder::d.begin(),
                           [](const std::string& text) { return std::stoi(text); });
          },
  };
  return catorder::runArranger(kArranger, argc, argv);
}
