#include "paircat/exchange_sort.h"

#include "core/concat_key.h"
#include "core/number_list.h"
#include "paircat/exchange_passes.h"

namespace catorder {

void exchangeSort() {
  exchangePasses(d.data(), n, [](std::int32_t a, std::int32_t b) { return Less<Key32>(a, b); });
}

}  // namespace catorder
