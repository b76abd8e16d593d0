// Baseline: paircat's exchange sort with the comparison done through text.

#include "bench/text_less.h"
#include "core/cli/program.h"
#include "core/number_list.h"
#include "paircat/exchange_passes.h"

int main(int argc, char** argv) {
  static constexpr catorder::Arranger kArranger{
      .name = "text-paircat",
      .method = "Benchmark baseline: paircat's sort, comparing through text.\n",
      .sort =
          [](const catorder::Options& /*options*/) {
            // textLess32 reads each joined text with std::stoi, so a pair such as 99999 and 99999
            // (9999999999) throws std::out_of_range; the list must hold only pairs whose joined
            // text fits 32 bits.
            catorder::exchangePasses(catorder::d.data(), catorder::n, catorder::bench::textLess32);
          },
  };
  return catorder::runArranger(kArranger, argc, argv);
}
