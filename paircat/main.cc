#include "core/cli/program.h"
#include "paircat/exchange_sort.h"
#include "paircat/long_exchange_sort.h"

namespace {

constexpr catorder::Arranger kPaircat{
    .name = "paircat",
    .method =
        "paircat compares every pair of positions in turn, n(n - 1) / 2 comparisons (an\n"
        "exchange sort), by the 32-bit integers that the two texts form when joined in either\n"
        "order. A list is accepted when every pair that meets has joined texts that fit 32\n"
        "bits, as any two values with nine digits or fewer between them do; otherwise the run\n"
        "ends with an error. With --wide the joined texts are compared whatever their length,\n"
        "so every list of 32-bit values is accepted, with the same output as pivotcat --wide.\n"
        "With --any-length it makes the same comparisons on the texts themselves, so that\n"
        "none fails.\n",
    .sort = [](const catorder::Options& options) { catorder::exchangeSort(options.wide); },
    .sortAnyLength = catorder::longExchangeSort,
};

}  // namespace

int main(int argc, char** argv) { return catorder::runArranger(kPaircat, argc, argv); }
