// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/output_text.h"

#include <cassert>
#include <utility>

#include "core/io/fd_io.h"

namespace catorder {

// Fills a caller's room with text and passes each full stretch to a callback before starting over;
// the room isn't owned, so it must outlive the buffer.
TextBuffer::TextBuffer(std::span<char> room, HandOn handOn)
    : begin_(room.data()), end_(room.data() + room.size()), handOn_(std::move(handOn)) {
  // With no room, putInPieces would copy nothing each round and never end.
  assert(!room.empty());
}

TextBuffer::TextBuffer(std::span<char> room, int fd)
    : TextBuffer(room, [fd](std::string_view text) { writeAll(fd, text); }) {}

std::size_t outputBufferSize(int fd) { return std::max(kOutputBufferSize, pipeSize(fd)); }

char* TextBuffer::handOn(char* at) {
  handOn_(std::string_view(begin_, at));
  return begin_;
}

// With 3 bytes left of 8, a 13-byte text goes in as 3, 8 and 2.
char* TextBuffer::putInPieces(char* at, std::string_view text) {
  for (;;) {
    const std::size_t part = std::min(text.size(), static_cast<std::size_t>(end_ - at));
    at = std::copy_n(text.data(), part, at);
    text.remove_prefix(part);
    // Tested before handing on, so text ending exactly at end_ stays for the next call.
    if (text.empty()) return at;
    at = handOn(at);
  }
}

}  // namespace catorder
