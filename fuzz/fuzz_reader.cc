// Arbitrary bytes as the input: readValues must agree with the plain byte-by-byte reader on the
// list, or on the kind of error, the item it is in and the text it quotes, under every rule and
// however the bytes are split into blocks.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/io/list_reader.h"
#include "core/io/quote.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/plain_reader.h"
#include "tests/support/text_source.h"

namespace {

using catorder::fuzz::check;
// Keeps the lists that the fuzzer asks for small; larger counts only test the allocator.
constexpr std::int64_t kMaxCount = 100000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using catorder::InputError;
  if (size < 2) return 0;
  // The first byte sets the block size, so that items straddle block ends in every way; the
  // second the rules and, without a count, a limit low enough to be met.
  const std::size_t piece = data[0] % 64 + 1;
  const catorder::ReadRules rules{.counted = (data[1] & 1) == 0, .strict = (data[1] & 2) != 0};
  const std::int32_t maxValues = (data[1] & 4) != 0 ? data[1] >> 3 : catorder::kMaxCount;
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  const catorder::testing::PlainReading expected =
      catorder::testing::plainRead(input, kMaxCount, rules, maxValues);
  if (!expected.error && expected.count > kMaxCount) return 0;

  const catorder::BlockReader read = catorder::testing::textInPieces(input, piece);
  try {
    const std::vector<std::int32_t> values = catorder::readValues(read, rules, maxValues);
    check(!expected.error);
    check(values == expected.values);
  } catch (const InputError& error) {
    check(expected.error.has_value());
    check(error.kind() == *expected.error);
    check(error.index() == expected.errorIndex);
    const std::string_view message(error.what());
    if (!expected.errorText.empty()) {
      check(message.ends_with(": " + catorder::quoteSafely(expected.errorText)));
    }
    // A message must be one printable line, however hostile the input.
    for (const char c : message) check(c >= 0x20 && c < 0x7f);
  }
  return 0;
}
