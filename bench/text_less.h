#ifndef CATORDER_BENCH_TEXT_LESS_H_
#define CATORDER_BENCH_TEXT_LESS_H_

// The straightforward comparison, the benchmark's baseline: form both decimal texts for each key,
// join them, and read the joined text back as a number (std::stoll throws std::out_of_range when
// the key does not fit).

#include <cstdint>
#include <string>

namespace catorder::bench {

inline bool textLess64(std::int32_t a, std::int32_t b) {
  return std::stoll(std::to_string(a) + std::to_string(b)) <
         std::stoll(std::to_string(b) + std::to_string(a));
}

inline bool textLess32(std::int32_t a, std::int32_t b) {
  return std::stoi(std::to_string(a) + std::to_string(b)) <
         std::stoi(std::to_string(b) + std::to_string(a));
}

}  // namespace catorder::bench

#endif  // CATORDER_BENCH_TEXT_LESS_H_
