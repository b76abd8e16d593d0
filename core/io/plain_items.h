// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PLAIN_ITEMS_H_
#define CATORDER_CORE_IO_PLAIN_ITEMS_H_

// What the threaded readers share: the scan of plain items, which takes the common case on many
// threads, and the replay that hands the rest of the input to readValues, so that every rule and
// message stays the one-thread reader's.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/io/input_text.h"
#include "core/io/list_reader.h"

namespace catorder {

// Scans the items of [at, end) into out and returns how many, stopping at the first item that is
// not a sign and one to ten digits in the 32-bit range followed by whitespace or the end: *stop
// is then where that item begins (end when there is none). out has room for (end - at + 1) / 2
// values: every item takes a digit and the whitespace after it.
std::size_t scanPlainItems(const char* at, const char* end, std::int32_t* out, const char** stop);

inline constexpr std::size_t kIrregularBlock = std::numeric_limits<std::size_t>::max();

// As scanPlainItems, kIrregularBlock when anything in [at, end) is not plain.
inline std::size_t scanPlainBlock(const char* at, const char* end, std::int32_t* out) {
  const char* stop = nullptr;
  const std::size_t count = scanPlainItems(at, end, out, &stop);
  return stop == end ? count : kIrregularBlock;
}

// A plain count at the start of [bytes + at, bytes + size): whitespace, one to ten digits no
// more than kMaxCount, then whitespace. kTaken sets count and at (just after the digits);
// kUnfinished when the bytes end before the count does, so that more of them may still make
// one; kNotPlain otherwise.
enum class PlainCount { kTaken, kUnfinished, kNotPlain };
inline PlainCount takePlainCount(const char* bytes, std::size_t size, std::size_t& at,
                                 std::uint64_t& count) {
  std::size_t next = at;
  while (next < size && isSpace(bytes[next])) ++next;
  const std::size_t digits = next;
  std::uint64_t value = 0;
  while (next < size && isDigit(bytes[next]) && next - digits <= 10) {
    value = value * 10 + static_cast<std::uint64_t>(bytes[next] - '0');
    ++next;
  }
  if (next - digits > 10) return PlainCount::kNotPlain;
  if (next == size) return PlainCount::kUnfinished;
  if (next == digits || !isSpace(bytes[next])) return PlainCount::kNotPlain;
  if (value > static_cast<std::uint64_t>(kMaxCount)) return PlainCount::kNotPlain;
  count = value;
  at = next;
  return PlainCount::kTaken;
}

// How many bytes of [begin, end) the first `items` items take, up to the end of the last one.
std::size_t endOfItems(const char* begin, const char* end, std::size_t items);

// The input as readValues must see it to go on from a block: the count, a stand-in ("0 ") for
// each value already taken, the bytes still held from that block on, then the rest, unless the
// input had ended or a read ahead had failed (which readValues then meets where it would have).
class Replay {
 public:
  struct Rest {
    const BlockReader& read;
    bool ended;
    std::exception_ptr failure;
  };

  Replay(std::string head, std::uint64_t standIns, std::string_view held, std::string_view more,
         Rest rest)
      : head_(std::move(head)),
        standInBytes_(2 * standIns),
        held_{held, more},
        rest_(std::move(rest)) {}

  // Fills buf as a BlockReader does.
  std::size_t operator()(char* buf, std::size_t size);

 private:
  std::string head_;
  std::size_t headAt_ = 0;
  std::uint64_t standInBytes_;
  std::string_view held_[2];
  Rest rest_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PLAIN_ITEMS_H_
