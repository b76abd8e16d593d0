// core/base: what every room of the core builds on: the failure that ends a run.
#ifndef CATORDER_CORE_BASE_FAILURE_H_
#define CATORDER_CORE_BASE_FAILURE_H_

#include <cstddef>
#include <stdexcept>
#include <string>

namespace catorder {

// A failure that ends the run: what() is the one-line message, without the program's name, that
// the program prints on standard error before it exits with status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one wording for a lack of memory, in every mode and on any number of threads: the list
// that could not be held, where its length is known (from its count, or once it has been read),
// and kMemoryExhausted where it is not (before the count, or while a list without one grows).
[[nodiscard]] inline Failure listOutOfMemory(std::size_t values) {
  return Failure("not enough memory for a list of " + std::to_string(values) + " values");
}
inline constexpr const char* kMemoryExhausted = "memory exhausted";

}  // namespace catorder

#endif  // CATORDER_CORE_BASE_FAILURE_H_
