// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_OUTPUT_TEXT_H_
#define CATORDER_CORE_IO_OUTPUT_TEXT_H_

// The one path by which every writer (32-bit values on one thread or on several, values of any
// length) lays out a list's text, so that the writing rules have one home: a writer says how one
// value's text is made, and everything between and after the values comes from here.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "core/io/rules.h"

namespace catorder {

// How much text a writer on one thread collects before it writes.
inline constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

// A buffer that text is laid into: when the room left cannot take the next piece, the text so
// far is handed on and the buffer starts over. The text's end is a cursor that the caller
// keeps (in a local, which the compiler holds in a register; a member would be reloaded after
// every byte stored).
class TextBuffer {
 public:
  // Takes the text of a full buffer, and of the last one: writes it out, or waits its turn first.
  using HandOn = std::function<void(std::string_view text)>;

  // REQUIRES: room is not empty.
  TextBuffer(std::span<char> room, HandOn handOn);
  // Hands the text on to fd (writeAll, core/io/fd_io.h).
  TextBuffer(std::span<char> room, int fd);

  [[nodiscard]] char* begin() const { return begin_; }
  [[nodiscard]] char* end() const { return end_; }

  // Hands on the text [begin(), at) and returns begin(), where the next text goes.
  char* handOn(char* at);

  // Lays text at at, handing the buffer on whenever it is full; returns the end of the text.
  char* put(char* at, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(end_ - at)) return putInPieces(at, text);
    return std::copy_n(text.data(), text.size(), at);
  }

 private:
  char* putInPieces(char* at, std::string_view text);

  char* begin_;
  char* end_;
  HandOn handOn_;
};

// Where a run of values stands in its list: whether it begins the list, so that no separator
// comes before its first value, and whether it ends it, so that the line break follows its last.
struct RunPlace {
  bool first = true;
  bool last = true;
};

// A writer's format makes one value's text, in either of two ways. With a bound on its length,
// kLongestText, it writes the text at a cursor that has that much room and returns its end:
//   char* operator()(char* at, const Value& value) const;
// (it may write anywhere in that room: what it writes past the text's end is overwritten by the
// next text, or not written out). Without one, it lays the text in pieces with TextBuffer::put:
//   char* operator()(TextBuffer& out, char* at, const Value& value) const;
template <class Format>
concept BoundedFormat = requires {
  Format::kLongestText;
};

// A bounded format may also lay out values kBlockValues at a time, faster, where it can (on the
// processor, with the separator): its
//   std::optional<Blocks> blocks(std::string_view separator) const;
// then gives the Blocks whose
//   char* operator()(char* at, const Value* values, std::size_t blocks) const;
// lays out the texts of blocks * kBlockValues values from values, each after the separator, at a
// cursor with kBlockRoom bytes of room for each block, and returns their end.
template <class Format>
concept BlockFormat = BoundedFormat<Format> && requires {
  Format::kBlockValues;
  Format::kBlockRoom;
};

namespace output_text_detail {

template <class Format, class Value>
char* putValue(TextBuffer& out, char* at, const Value& value, const Format& format) {
  if constexpr (BoundedFormat<Format>) {
    if (static_cast<std::size_t>(out.end() - at) < Format::kLongestText) at = out.handOn(at);
    return format(at, value);
  } else {
    return format(out, at, value);
  }
}

// The values' texts back to back.
template <class Format, class Value>
char* putValues(TextBuffer& out, char* at, std::span<const Value> values, const Format& format) {
  if constexpr (BoundedFormat<Format>) {
    // The buffer's end in a local: the texts' bytes could otherwise be taken to overwrite it.
    char* const end = out.end();
    // As many values at a time as surely fit, each check of the room then serving a run of
    // them; the buffer is handed on where a check before each value would hand it on.
    while (!values.empty()) {
      std::size_t fit = static_cast<std::size_t>(end - at) / Format::kLongestText;
      if (fit == 0) {
        at = out.handOn(at);
        fit = 1;
      }
      fit = std::min(fit, values.size());
      for (const Value& value : values.first(fit)) at = format(at, value);
      values = values.subspan(fit);
    }
  } else {
    for (const Value& value : values) at = format(out, at, value);
  }
  return at;
}

// The values' texts, each after the separator, one value at a time.
template <class Format, class Value>
char* putEachAfter(TextBuffer& out, char* at, std::span<const Value> values, const Format& format,
                   std::string_view separator) {
  if (separator.empty()) return putValues(out, at, values, format);
  for (const Value& value : values) {
    at = out.put(at, separator);
    at = putValue(out, at, value, format);
  }
  return at;
}

// The same, in blocks where the format has them. The buffer is handed on where it would be one
// value at a time: near its end, where a block might not fit, the values go one at a time.
template <class Format, class Value>
char* putBlocksEachAfter(TextBuffer& out, char* at, std::span<const Value> values,
                         const Format& format, std::string_view separator) {
  if constexpr (BlockFormat<Format>) {
    if (const auto blocks = format.blocks(separator)) {
      char* const end = out.end();
      while (values.size() >= Format::kBlockValues) {
        const std::size_t fit = std::min(static_cast<std::size_t>(end - at) / Format::kBlockRoom,
                                         values.size() / Format::kBlockValues);
        const std::size_t taken = fit == 0 ? 1 : fit * Format::kBlockValues;
        at = fit == 0 ? putEachAfter(out, at, values.first(1), format, separator)
                      : (*blocks)(at, values.data(), fit);
        values = values.subspan(taken);
      }
    }
  }
  return putEachAfter(out, at, values, format, separator);
}

}  // namespace output_text_detail

// Lays the texts of a run of values into out from at, with the rules' texts among them as the
// run's place in its list asks: the separator between each two values, the line break after the
// list's last. Returns the end of the text. A run with no separator to lay is the plain loop of
// the values' texts.
template <class Format, class Value>
char* layOut(TextBuffer& out, char* at, std::span<const Value> values, const Format& format,
             const WriteRules& rules, RunPlace place = {}) {
  using output_text_detail::putBlocksEachAfter;
  const std::string_view separator = rules.separator;
  if (separator.empty()) {
    at = putBlocksEachAfter(out, at, values, format, separator);
  } else if (!values.empty()) {
    if (!place.first) at = out.put(at, separator);
    at = output_text_detail::putValue(out, at, values.front(), format);
    at = putBlocksEachAfter(out, at, values.subspan(1), format, separator);
  }
  if (place.last && rules.newline) at = out.put(at, "\n");
  return at;
}

// The buffer that a writer on one thread collects its text in before writing it to fd:
// kOutputBufferSize, or as large as fd's pipe, so that each write fills the pipe and the program
// reading it wakes once for the whole of it.
[[nodiscard]] std::size_t outputBufferSize(int fd);

// Writes the whole list's text to fd through a buffer of its own: what a writer on one thread
// does. Throws Failure("write error: <reason>").
template <class Format, class Value>
void writeText(int fd, std::span<const Value> values, const Format& format,
               const WriteRules& rules) {
  const std::size_t size = outputBufferSize(fd);
  const auto buffer = std::make_unique_for_overwrite<char[]>(size);
  TextBuffer out(std::span(buffer.get(), size), fd);
  out.handOn(layOut(out, out.begin(), values, format, rules));
}

}  // namespace catorder

#endif  // CATORDER_CORE_IO_OUTPUT_TEXT_H_
