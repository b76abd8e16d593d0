#ifndef CATORDER_TESTS_SUPPORT_STANDARD_OUTPUT_H_
#define CATORDER_TESTS_SUPPORT_STANDARD_OUTPUT_H_

#include <functional>
#include <string>

namespace catorder::testing {

// What run writes to standard output (the descriptor, as the writers write), caught in a
// temporary file. Throws std::runtime_error when that file cannot be had or read back.
std::string standardOutputOf(const std::function<void()>& run);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_STANDARD_OUTPUT_H_
