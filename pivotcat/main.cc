#include "core/cli/program.h"
#include "core/number_list.h"
#include "core/sort/long_key_sort.h"
#include "core/threads/thread_count.h"
#include "pivotcat/arrange.h"

namespace {

constexpr catorder::Arranger kPivotcat{
    .name = "pivotcat",
    .method =
        "pivotcat sorts with a recursive partition sort and compares two values by the 64-bit\n"
        "integers that their texts form when joined in either order. Values of up to nine\n"
        "digits are always accepted; a comparison that the sort makes whose joined text does\n"
        "not fit 64 bits (it takes a non-negative ten-digit value) ends the run with an error.\n"
        "With --wide the joined texts are compared whatever their length, so every list of\n"
        "32-bit values is accepted, and the output is the same as without it wherever that\n"
        "is accepted. With --any-length it sorts by a 64-bit key made of the first digits of\n"
        "each text repeated, and compares two texts in full only where their keys are equal.\n",
    .sort =
        [](const catorder::Options& options) {
          catorder::arrangeList(catorder::d, options.wide, catorder::threadCount(options.threads));
        },
    .sortAnyLength = catorder::longKeySort,
};

}  // namespace

int main(int argc, char** argv) { return catorder::runArranger(kPivotcat, argc, argv); }
