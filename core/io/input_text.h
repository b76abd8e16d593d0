// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_INPUT_TEXT_H_
#define CATORDER_CORE_IO_INPUT_TEXT_H_

// The characters of the input format and the pieces that every reader of it shares, so that the
// readers (32-bit values, values of any length, several threads) cannot drift apart.

#include <cstddef>
#include <string_view>

#include "core/io/quote.h"

namespace catorder {

// How much one read asks for: standard input may be a pipe, so the input comes a block at a time.
inline constexpr std::size_t kReadBlockSize = std::size_t{128} * 1024;

// Reads the next block of the input into block, of kReadBlockSize bytes, and points next and
// end at what it holds; false, then and on every later call, at the end of the input. The one
// way in which the readers fetch their input a block at a time.
template <class Read>
bool readNextBlock(const Read& read, char* block, const char*& next, const char*& end,
                   bool& ended) {
  if (ended) return false;
  const std::size_t got = read(block, kReadBlockSize);
  next = block;
  end = block + got;
  ended = got == 0;
  return !ended;
}

// Whitespace separates items: blank, tab, line feed, vertical tab, form feed, carriage return.
// c is a byte (as char or as unsigned char) or -1 for the end of the input.
constexpr bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// The bytes of one item as read, kept up to one more than a message quotes, so that the message
// can show that it was cut.
class ItemText {
 public:
  void add(int c) {
    if (size_ < sizeof bytes_) bytes_[size_++] = static_cast<char>(c);
  }
  [[nodiscard]] bool full() const { return size_ == sizeof bytes_; }
  [[nodiscard]] std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[kQuoteLimit + 1] = {};
  std::size_t size_ = 0;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_INPUT_TEXT_H_
