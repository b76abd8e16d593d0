// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/quote.h"

namespace catorder {

std::string quoteSafely(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool cut = text.size() > kQuoteLimit;
  if (cut) text = text.substr(0, kQuoteLimit);
  std::string out = "'";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  out += '\'';
  if (cut) out += "...";
  return out;
}

}  // namespace catorder
