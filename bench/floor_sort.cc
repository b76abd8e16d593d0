// The floor: the programs' own reading and writing around std::sort of the plain integers.
// Not an arrangement, only what reading, sorting and writing cost at the least.

#include <algorithm>

#include "core/cli/program.h"
#include "core/number_list.h"

int main(int argc, char** argv) {
  static constexpr catorder::Arranger kArranger{
      .name = "floor-sort",
      .method = "Benchmark floor: std::sort of the plain integers.\n",
      .sort =
          [](const catorder::Options& /*options*/) {
            std::sort(catorder::d.begin(), catorder::d.end());
          },
  };
  return catorder::runArranger(kArranger, argc, argv);
}
