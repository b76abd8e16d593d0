// core/threads: threads for one run's work: the crew, memory mapped ahead, how many threads.
#include "core/threads/prefault.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/threads/crew.h"

namespace catorder {
namespace {

// Mapping pages must never change what they hold: the reader maps a list it has reserved and
// windows that hold input already read.
TEST(PrefaultInParallel, LeavesEveryByteAsItWas) {
  std::vector<unsigned char> memory((std::size_t{9} << 20) + 123);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i % 251);
  const std::vector<unsigned char> before = memory;
  struct Case {
    std::size_t offset;
    std::size_t bytes;
  };
  // Ends inside pages and on them, below a page, below a thread's share, and across all of it.
  for (const Case c : {Case{0, 0}, Case{1, 10}, Case{4095, 4098}, Case{7, std::size_t{3} << 20},
                       Case{0, memory.size()}, Case{100, memory.size() - 100}}) {
    for (const int threads : {1, 3, 8}) {
      Crew crew(threads);
      prefaultInParallel(memory.data() + c.offset, c.bytes, crew);
      ASSERT_EQ(memory, before) << "offset " << c.offset << ", " << c.bytes << " bytes, " << threads
                                << " threads";
    }
  }
}

TEST(AdviseHugePages, LeavesEveryByteAsItWas) {
  std::vector<unsigned char> memory((std::size_t{9} << 20) + 123);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i % 251);
  const std::vector<unsigned char> before = memory;
  for (const std::size_t offset : {0u, 3u, 4096u})
    adviseHugePages(memory.data() + offset, memory.size() - offset, 2);
  adviseHugePages(memory.data(), 10, 2);
  EXPECT_EQ(memory, before);
}

TEST(PrefaultInBackground, LeavesEveryByteAsItWasAndStopsWhenDestroyed) {
  std::vector<unsigned char> memory((std::size_t{9} << 20) + 123);
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i % 251);
  const std::vector<unsigned char> before = memory;
  for (const int threads : {0, 1, 3}) {
    {
      const PrefaultInBackground mapping(memory.data() + 5, memory.size() - 5, threads);
      // Written while the threads map the pages.
      for (std::size_t i = 0; i < memory.size(); i += 4096) memory[i] ^= 0xff;
    }
    for (std::size_t i = 0; i < memory.size(); i += 4096) memory[i] ^= 0xff;
    ASSERT_EQ(memory, before) << threads << " threads";
    // Destroyed at once, before the threads are through: it must stop and join them.
    { const PrefaultInBackground mapping(memory.data(), memory.size(), threads); }
    ASSERT_EQ(memory, before) << threads << " threads, destroyed at once";
  }
}

}  // namespace
}  // namespace catorder
