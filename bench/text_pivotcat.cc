// Baseline: pivotcat's partition sort with the comparison done through text.

#include <bit>

#include "bench/text_less.h"
#include "core/cli/program.h"
#include "core/number_list.h"
#include "pivotcat/partition_sort.h"

int main(int argc, char** argv) {
  static constexpr catorder::Arranger kArranger{
      .name = "text-pivotcat",
      .method = "Benchmark baseline: pivotcat's sort, comparing through text.\n",
      .sort =
          [](const catorder::Options& /*options*/) {
            using catorder::d;
            using catorder::n;
            // Twice the bit width of n: 1000 values have a bit width of 10, so the limit is 20.
            const int depthLimit = 2 * static_cast<int>(std::bit_width(static_cast<unsigned>(n)));
            // The bounds passed are the first and last index, so an empty list gives 0 and -1.
            // Joined texts are read as 64-bit numbers here.
            catorder::partitionSort(d.data(), 0, n - 1, depthLimit, catorder::bench::textLess64);
          },
  };
  return catorder::runArranger(kArranger, argc, argv);
}
