/*
 * Describes the program as one constant, its name, help text and two sort callbacks, and hands it
 * to runArranger with the command line. The integer sort takes no list, since it works on the
 * global d and n, while the any-length sort is given its list.
 */
#include "core/cli/program.h"
#include "core/threads/thread_count.h"
#include "paircat/exchange_sort.h"
#include "paircat/long_exchange_sort.h"

namespace {

constexpr catorder::Arranger kPaircat{
    .name = "paircat",
    .method =
        "paircat compares every pair of positions in turn, n(n - 1) / 2 comparisons (an\n"
        "exchange sort), by the 32-bit integers that the two texts form when joined in either\n"
        "order; a pair whose joined text does not fit 32 bits is compared whatever its length,\n"
        "so every list of 32-bit values is accepted, with the same output as pivotcat. With\n"
        "--narrow a list is accepted only when every pair that meets has joined texts that fit\n"
        "32 bits, as any two values with nine digits or fewer between them do; otherwise the\n"
        "run ends with an error.\n"
        "With --any-length it makes the same comparisons on the texts themselves, so that\n"
        "none fails.\n",
    .sort =
        [](const catorder::Options& options) {
          // The first argument asks for wide keys, hence the negation: with --narrow it is false,
          // and a pair that does not fit makes exchangeSort throw KeyOutOfRange.
          catorder::exchangeSort(!options.narrow, catorder::threadCount(options.threads));
        },
    .sortAnyLength = [](catorder::LongList& list,
                        const catorder::Options& /*options*/) { catorder::longExchangeSort(list); },
};

}  // namespace

int main(int argc, char** argv) { return catorder::runArranger(kPaircat, argc, argv); }
