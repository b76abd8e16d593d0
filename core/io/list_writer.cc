// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/list_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/io/decimal_text.h"

namespace catorder {
namespace {

// The decimal text of a 32-bit value.
struct DecimalText {
  static constexpr std::size_t kLongestText = kLongestValueText;
#ifdef CATORDER_WIDE_DECIMALS
  // These two and blocks() exist only in builds with wide decimals; other builds have just the
  // call operator, one value at a time.
  static constexpr std::size_t kBlockValues = DecimalBlocks::kValues;
  static constexpr std::size_t kBlockRoom = DecimalBlocks::kRoom;
  [[nodiscard]] std::optional<DecimalBlocks> blocks(std::string_view separator) const {
    // Both conditions are checked before a DecimalBlocks is built: the separator has to fit into
    // its blocks, and the wide path has to be supported where the program runs.
    if (separator.size() > DecimalBlocks::kLongestSeparator || !wideDecimalsSupported()) {
      return std::nullopt;
    }
    return DecimalBlocks(separator);
  }
#endif
  char* operator()(char* at, std::int32_t value) const { return writeDecimalValue(at, value); }
};

}  // namespace

void writeValues(int fd, std::span<const std::int32_t> values, const WriteRules& rules) {
  writeText(fd, values, DecimalText{}, rules);
}

char* layOutValues(TextBuffer& out, char* at, std::span<const std::int32_t> values,
                   const WriteRules& rules, RunPlace place) {
  // Passes the same DecimalText as writeValues, so a value has the same text in both.
  return layOut(out, at, values, DecimalText{}, rules, place);
}

std::size_t textLength(std::int32_t value) {
  // Exactly fits -2147483648, a sign and ten digits. No terminator is needed, because the length
  // comes from the returned end: -34 gives 3.
  char text[kLongestValueText];
  return static_cast<std::size_t>(writeDecimalValue(text, value) - text);
}

}  // namespace catorder
