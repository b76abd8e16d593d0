// Arbitrary bytes as the input: readLongValues must agree with the plain byte-by-byte reader on
// the values, or on the kind of error and the item it is in, under every set of reading rules
// and however the bytes are split into blocks.

#include <cstdint>
#include <string_view>

#include "core/io/long_reader.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/long_arrangement.h"
#include "tests/support/plain_long_reader.h"
#include "tests/support/text_source.h"

namespace {

using catorder::fuzz::check;
// Keeps the lists that the fuzzer asks for small; larger counts only test the allocator.
constexpr std::int64_t kMaxCount = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using catorder::LongInputError;
  if (size == 0) return 0;
  // The first byte sets the block size, so that items straddle block ends in every way, and
  // the rules.
  const std::size_t piece = data[0] % 16 + 1;
  const catorder::ReadRules rules{.counted = (data[0] & 0x40) == 0,
                                  .strict = (data[0] & 0x80) != 0};
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const catorder::testing::PlainLongReading expected =
      catorder::testing::plainReadLong(input, rules, kMaxCount);
  if (!expected.error && expected.count > kMaxCount) return 0;

  const catorder::BlockReader read = catorder::testing::textInPieces(input, piece);
  try {
    const catorder::LongList list = catorder::readLongValues(read, rules);
    check(!expected.error);
    check(catorder::testing::textsOf(list) == expected.texts);
  } catch (const LongInputError& error) {
    check(expected.error.has_value());
    check(error.kind() == *expected.error);
    check(error.index() == expected.errorIndex);
    // A message must be one printable line, however hostile the input.
    for (const char c : std::string_view(error.what())) check(c >= 0x20 && c < 0x7f);
  }
  return 0;
}
