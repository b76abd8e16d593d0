/*
 * Makes a reader that hands out a text piece by piece, keeping its position inside the returned
 * closure.
 */
#include "tests/support/text_source.h"

#include <algorithm>
#include <cstring>

namespace catorder::testing {

BlockReader textInPieces(std::string_view text, std::size_t piece, bool failing) {
  return [text, piece, failing, offset = std::size_t{0}](char* buf, std::size_t size) mutable {
    // With piece 4, ten bytes arrive as 4, 4, 2, then 0.
    const std::size_t count = std::min({piece, size, text.size() - offset});
    if (count == 0 && failing) throw Failure("read error: Input/output error");
    std::memcpy(buf, text.data() + offset, count);
    offset += count;
    return count;
  };
}

}  // namespace catorder::testing
