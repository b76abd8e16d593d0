// core/base: what every room of the core builds on: the failure that ends a run.
#ifndef CATORDER_CORE_BASE_FAILURE_H_
#define CATORDER_CORE_BASE_FAILURE_H_

#include <stdexcept>

namespace catorder {

// A failure that ends the run: what() is the one-line message, without the program's name, that
// the program prints on standard error before it exits with status 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace catorder

#endif  // CATORDER_CORE_BASE_FAILURE_H_
