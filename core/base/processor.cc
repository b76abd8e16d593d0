// core/base: what every room of the core builds on: what the processor can do.
#include "core/base/processor.h"

namespace catorder {

#ifdef CATORDER_X86_VECTORS
bool avx2Supported() {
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
