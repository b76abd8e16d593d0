// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/byte_classes.h"

namespace catorder {

#ifdef CATORDER_WIDE_CHUNKS
bool wideChunksSupported() {
  static const bool supported = __builtin_cpu_supports("avx2") != 0;
  return supported;
}

bool wideLanesSupported() {
  static const bool supported =
      __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
      __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
      __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0 &&
      __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0 &&
      __builtin_cpu_supports("popcnt") != 0;
  return supported;
}
#endif

}  // namespace catorder
