/*
 * Hands the command-line runner a constant table of the program's help text and its three ways to
 * arrange a list, and returns the runner's result as the exit status. The lambdas capture nothing,
 * so a run's settings reach them only through the options argument.
 */
#include "core/cli/program.h"
#include "core/number_list.h"
#include "core/sort/long_key_sort.h"
#include "core/threads/thread_count.h"
#include "pivotcat/arrange.h"
#include "pivotcat/count_pass.h"
#include "pivotcat/one_pass.h"
#include "pivotcat/one_thread_pass.h"
#include "pivotcat/stream_pass.h"

namespace {

constexpr catorder::Arranger kPivotcat{
    .name = "pivotcat",
    .method =
        "pivotcat sorts with a recursive partition sort and compares two values by the 64-bit\n"
        "integers that their texts form when joined in either order; a pair whose joined text\n"
        "does not fit 64 bits is compared whatever its length, so every list of 32-bit values\n"
        "is accepted. With --narrow such a comparison (it takes a non-negative ten-digit value)\n"
        "ends the run with an error instead; values of up to nine digits are always accepted,\n"
        "and the output is the same as without it wherever that is accepted. With --any-length\n"
        "it sorts by a 64-bit key made of the first digits of each text repeated, and compares\n"
        "two texts in full only where their keys are equal.\n",
    .sort =
        [](const catorder::Options& options) {
          // The flag is inverted: true, without --narrow, lets a pair whose joined text exceeds 64
          // bits be compared.
          catorder::arrangeList(catorder::d, !options.narrow,
                                catorder::threadCount(options.threads));
        },
    .sortAnyLength =
        [](catorder::LongList& list, const catorder::Options& options) {
          catorder::longKeySort(list, catorder::threadCount(options.threads));
        },
    .arrangeAtOnce =
        [](const catorder::Options& options) {
          // The first pass to return true ends the chain, so one that returns false must have
          // written nothing and left standard input unmoved for the next. With one thread, for
          // example, arrangeFileInOnePass declines at once and arrangeFileOnOneThread may take the
          // file.
          return catorder::arrangeFileByCounts(options) ||
                 catorder::arrangeFileInOnePass(options) ||
                 catorder::arrangeFileOnOneThread(options) ||
                 catorder::arrangeStreamInOnePass(options);
        },
};

}  // namespace

int main(int argc, char** argv) { return catorder::runArranger(kPivotcat, argc, argv); }
