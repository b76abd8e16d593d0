#include "core/long_sort.h"
#include "core/number_list.h"
#include "core/program.h"
#include "pivotcat/quick_sort.h"

namespace {

constexpr catorder::Arranger kPivotcat{
    .name = "pivotcat",
    .method =
        "pivotcat sorts with a recursive partition sort and compares two values by the 64-bit\n"
        "integers that their texts form when joined in either order. Values of up to nine\n"
        "digits are always accepted; a comparison that the sort makes whose joined text does\n"
        "not fit 64 bits (it takes a non-negative ten-digit value) ends the run with an error.\n"
        "With --any-length it sorts by a 64-bit key made of the first digits of each text\n"
        "repeated, and compares two texts in full only where their keys are equal.\n",
    .sort =
        [](const catorder::Options& /*options*/) {
          catorder::quickSort(catorder::d, 0, catorder::n - 1);
        },
    .sortAnyLength = catorder::longKeySort,
};

}  // namespace

int main(int argc, char** argv) { return catorder::runArranger(kPivotcat, argc, argv); }
