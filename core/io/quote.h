// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_QUOTE_H_
#define CATORDER_CORE_IO_QUOTE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace catorder {

// Messages show at most this many bytes of the text they quote.
inline constexpr std::size_t kQuoteLimit = 32;

// text in single quotes, safe to print on a terminal: bytes that are not printable ASCII, the
// backslash and the quote are escaped (\x1b, \\, \'), and text beyond kQuoteLimit bytes is cut
// and marked with "...". For text from the input, which may be of any length.
[[nodiscard]] std::string quoteSafely(std::string_view text);

// As quoteSafely, but whole, however long: for names (a FILE operand), which a message must show
// in full to be of use.
[[nodiscard]] std::string quoteWhole(std::string_view text);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_QUOTE_H_
