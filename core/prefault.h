#ifndef CATORDER_CORE_PREFAULT_H_
#define CATORDER_CORE_PREFAULT_H_

#include <cstddef>

#include "core/parallel.h"

namespace catorder {

// Has the system map the whole pages of the `bytes` bytes at `address`, split among the crew's
// threads, so that the first writes there find them mapped. A page fault can cost a few
// microseconds (on virtual machines), and a thread that first touches a list of 10^7 values alone
// then spends tens of milliseconds in them; mapped by all threads at once, the same pages take
// a few. The memory's contents are left as they are. Where the system cannot (Linux before 5.14,
// other systems) it does nothing.
void prefaultInParallel(void* address, std::size_t bytes, Crew& crew);

}  // namespace catorder

#endif  // CATORDER_CORE_PREFAULT_H_
