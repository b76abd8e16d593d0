// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/plain_items.h"

#include <algorithm>
#include <cstring>

#include "core/io/digit_words.h"
#include "core/io/input_text.h"

namespace catorder {

std::size_t scanPlainItems(const char* at, const char* end, std::int32_t* out, const char** stop) {
  std::size_t count = 0;
  for (;;) {
    while (at != end && isSpace(*at)) ++at;
    *stop = at;
    if (at == end) return count;
    if (end - at >= kFastMargin) {
      const char* after = at;
      std::int32_t value = 0;
      if (takeWordInteger(after, value)) {
        if (!isSpace(*after)) return count;
        out[count++] = value;
        at = after;
        continue;
      }
    }
    const bool negative = *at == '-';
    if (negative || *at == '+') ++at;
    const char* const digits = at;
    std::uint64_t magnitude = 0;
    while (at != end && isDigit(*at) && at - digits <= 10) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(*at - '0');
      ++at;
    }
    const std::ptrdiff_t length = at - digits;
    if (length == 0 || length > 10 || (at != end && !isSpace(*at))) return count;
    if (magnitude > (std::uint64_t{1} << 31) - (negative ? 0 : 1)) return count;
    const auto signedMagnitude = static_cast<std::int64_t>(magnitude);
    out[count++] = static_cast<std::int32_t>(negative ? -signedMagnitude : signedMagnitude);
  }
}

std::size_t endOfItems(const char* begin, const char* end, std::size_t items) {
  const char* at = begin;
  for (; items > 0; --items) {
    while (at != end && isSpace(*at)) ++at;
    while (at != end && !isSpace(*at)) ++at;
  }
  return static_cast<std::size_t>(at - begin);
}

std::size_t Replay::operator()(char* buf, std::size_t size) {
  std::size_t put = 0;
  if (headAt_ < head_.size()) {
    const std::size_t n = std::min(size, head_.size() - headAt_);
    std::memcpy(buf, head_.data() + headAt_, n);
    headAt_ += n;
    put += n;
  }
  while (put < size && standInBytes_ > 0) {
    // Stand-ins alternate '0' and ' ', so that a buffer may end between the two.
    buf[put++] = standInBytes_ % 2 == 0 ? '0' : ' ';
    --standInBytes_;
  }
  for (std::string_view& held : held_) {
    const std::size_t n = std::min(size - put, held.size());
    if (n == 0) continue;  // An empty view may have no data to copy from.
    std::memcpy(buf + put, held.data(), n);
    held.remove_prefix(n);
    put += n;
  }
  if (put > 0) return put;
  if (rest_.failure) std::rethrow_exception(rest_.failure);
  return rest_.ended ? 0 : rest_.read(buf, size);
}

}  // namespace catorder
