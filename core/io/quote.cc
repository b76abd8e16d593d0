// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/quote.h"

namespace catorder {
namespace {

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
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
  return out;
}

}  // namespace

std::string quoteSafely(std::string_view text) {
  if (text.size() <= kQuoteLimit) return quoted(text);
  return quoted(text.substr(0, kQuoteLimit)) + "...";
}

std::string quoteWhole(std::string_view text) { return quoted(text); }

}  // namespace catorder
