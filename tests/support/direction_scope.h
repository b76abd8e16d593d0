#ifndef CATORDER_TESTS_SUPPORT_DIRECTION_SCOPE_H_
#define CATORDER_TESTS_SUPPORT_DIRECTION_SCOPE_H_

#include "core/order/written_order.h"

namespace catorder::testing {

// Sets the written order's direction for a test's scope, and the default (largest first) again
// after it, so that a failing assertion leaves no other test in the other direction.
class DirectionScope {
 public:
  explicit DirectionScope(Direction direction) { setDirection(direction); }
  DirectionScope(const DirectionScope&) = delete;
  DirectionScope& operator=(const DirectionScope&) = delete;
  ~DirectionScope() { setDirection(Direction::kLargestFirst); }
};

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_DIRECTION_SCOPE_H_
