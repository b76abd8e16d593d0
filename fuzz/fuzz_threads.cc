// Arbitrary bytes as the input: the parallel reader must give what readValues gives, the same
// list or the same message, with any window size, thread count and reading rules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/list_reader.h"
#include "core/io/parallel_reader.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/text_source.h"

namespace {

using catorder::fuzz::check;

// Keeps the lists that the fuzzer asks for small; larger counts only test the allocator.
constexpr std::size_t kMaxCount = 100000;

// A count that would only make the allocator work: the input's first item, as plain digits.
bool hugeCount(std::string_view input) {
  std::size_t at = input.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string_view::npos) return false;
  if (input[at] == '+') ++at;
  std::uint64_t count = 0;
  for (; at < input.size() && input[at] >= '0' && input[at] <= '9'; ++at) {
    count = count * 10 + static_cast<std::uint64_t>(input[at] - '0');
    if (count > kMaxCount) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte sets the window (2 to 65 bytes) and the reading rules, the second the
  // threads (1 to 4) and the size of the reads.
  const std::size_t window = data[0] % 64 + 2;
  const catorder::ReadRules rules{.counted = (data[0] & 0x40) == 0,
                                  .strict = (data[0] & 0x80) != 0};
  const int threads = data[1] % 4 + 1;
  const std::size_t piece = data[1] / 4 % 16 + 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  if (rules.counted && hugeCount(input)) return 0;

  static catorder::Crew crews[] = {catorder::Crew(1), catorder::Crew(2), catorder::Crew(3),
                                   catorder::Crew(4)};
  using catorder::testing::outcomeOf;
  using catorder::testing::textInPieces;
  std::uint64_t expectedConsumed = 0;
  const catorder::testing::ReadOutcome expected = outcomeOf(
      [&] { return catorder::readValues(textInPieces(input, 4096), rules, &expectedConsumed); });
  std::uint64_t consumed = 0;
  const catorder::testing::ReadOutcome got = outcomeOf([&] {
    return catorder::readValuesInParallel(textInPieces(input, piece), rules, crews[threads - 1],
                                          window, &consumed);
  });
  check(got == expected);
  // Where the list ends in the input, which is where standard input is left.
  check(!expected.error.empty() || consumed == expectedConsumed);
  return 0;
}
