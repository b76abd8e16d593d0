// core/base: what every room of the core builds on: what the processor can do.
#ifndef CATORDER_CORE_BASE_PROCESSOR_H_
#define CATORDER_CORE_BASE_PROCESSOR_H_

namespace catorder {

// Where the compiler can build code for x86-64's vector extensions beside the code for any
// x86-64, chosen when the program runs by the checks below: one answer for every room.
#if defined(__x86_64__) && defined(__GNUC__)
#define CATORDER_X86_VECTORS 1

// Whether the processor has AVX2 (and so SSE4.1).
[[nodiscard]] bool avx2Supported();

// Whether the processor has AVX-512 with its byte instructions (F, BW, DQ, VL, VBMI, VBMI2),
// BMI, BMI2 and POPCNT: what every 64-byte step of the readers, the writers and the keys takes.
[[nodiscard]] bool wideLanesSupported();
#endif

}  // namespace catorder

#endif  // CATORDER_CORE_BASE_PROCESSOR_H_
