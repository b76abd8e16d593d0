// core: the programs' frame: the number list and the list of any length, read and written.
#include "core/options.h"

namespace catorder {

ReadRules readRules(const Options& options) {
  return {.counted = !options.noCount, .strict = options.strict};
}

WriteRules writeRules(const Options& options) { return {.newline = options.newline}; }

}  // namespace catorder
