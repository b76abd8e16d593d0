// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/byte_classes.h"

namespace catorder {

#ifdef CATORDER_WIDE_CHUNKS
bool wideChunksSupported() {
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported;
}
#endif

}  // namespace catorder
