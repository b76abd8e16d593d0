// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/plain_items.h"

#include <algorithm>
#include <cstring>

#include "core/io/byte_classes.h"
#include "core/io/digit_words.h"
#include "core/io/input_text.h"
#include "core/io/plain_groups.h"

namespace catorder {
namespace {

#ifdef CATORDER_WIDE_CHUNKS
// The plain items of whole chunks of 64 bytes from at, parsed independently of one another
// (core/io/byte_classes.h): the scan of one item at a time waits on each item's length before
// it finds the next. A chunk is taken only when every item whose digits begin in it is plain,
// as the scan below would find it: digits with at most a sign before them, whitespace before
// the sign and after the digits, at most ten of them and in range. Returns where the scan goes
// on, at whitespace or the first item not taken, with every item before it in out.
// REQUIRES: at is whitespace. A chunk then begins at whitespace or just after it, so that an item
// whose digits begin in its first byte begins there.
[[gnu::target("avx2")]] const char* takePlainChunks(const char* at, const char* end,
                                                    std::int32_t* out, std::size_t& count) {
  using namespace byte_classes_detail;
  while (end - at >= kChunkMargin) {
    const ByteClasses classes = classifyChunkWide(at);
    const std::uint64_t items = classes.digits | classes.signs;
    const std::uint64_t beforeDigit =
        (classes.digits >> 1) |
        (static_cast<std::uint64_t>(isDigit(static_cast<unsigned char>(at[kChunkBytes]))) << 63);
    // A sign that is not just before a digit or not just after whitespace, or a sign in the last
    // byte (its digits lie beyond).
    if ((classes.others | (classes.signs & ~beforeDigit) | (classes.signs & (items << 1)) |
         (classes.signs >> 63)) != 0) {
      return at;
    }
    std::uint64_t starts = classes.digits & ~(classes.digits << 1);
    const char* last = at;  // the end of the last item's digits
    const std::size_t first = count;
    while (starts != 0) {
      const int digitAt = std::countr_zero(starts);
      starts &= starts - 1;
      const char* const after = takeChunkItem(at + digitAt, out[count]);
      if (after == nullptr) {
        count = first;
        return at;
      }
      ++count;
      last = after;
    }
    // Within the chunk, whatever follows an item's digits is whitespace; past it, it is looked at.
    const char* const chunkEnd = at + kChunkBytes;
    if (last >= chunkEnd && !isSpace(*last)) {
      count = first;
      return at;
    }
    at = std::max(last, chunkEnd);
  }
  return at;
}
#endif

}  // namespace

std::size_t scanPlainItems(const char* at, const char* end, std::int32_t* out, const char** stop) {
  std::size_t count = 0;
  for (;;) {
#ifdef CATORDER_WIDE_CHUNKS
    if (avx2Supported() && at != end && isSpace(*at)) {
      at = wideLanesSupported() ? takePlainGroups(at, end, out, count)
                                : takePlainChunks(at, end, out, count);
    }
#endif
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
