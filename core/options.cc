// core: the programs' frame: the number list and the list of any length, read and written.
#include "core/options.h"

namespace catorder {

ListRules listRules(const Options& options) {
  return {.read = {.counted = !options.noCount, .strict = options.strict},
          .write = {.separator = options.separator, .newline = options.newline}};
}

}  // namespace catorder
