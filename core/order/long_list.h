// core/order: the order of the values, which of two is written first, in every width and form.
#ifndef CATORDER_CORE_ORDER_LONG_LIST_H_
#define CATORDER_CORE_ORDER_LONG_LIST_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/order/long_key.h"

namespace catorder {

// The most digits that a value of any length may have, leading zeros not counted.
inline constexpr std::size_t kMaxLongDigits = 1000000;

// Copies length bytes from `from` to `to`, which do not overlap, as std::memcpy does, but without
// a call for the few bytes of most values: two fixed-size copies that may overlap each other.
inline void copyDigits(char* to, const char* from, std::size_t length) {
  const auto pair = [&]<std::size_t kBytes>() {
    std::array<char, kBytes> head;
    std::array<char, kBytes> tail;
    std::memcpy(head.data(), from, kBytes);
    std::memcpy(tail.data(), from + length - kBytes, kBytes);
    std::memcpy(to, head.data(), kBytes);
    std::memcpy(to + length - kBytes, tail.data(), kBytes);
  };
  if (length >= 16) {
    if (length > 32) {
      std::memcpy(to, from, length);
    } else {
      pair.template operator()<16>();
    }
  } else if (length >= 8) {
    pair.template operator()<8>();
  } else if (length >= 4) {
    pair.template operator()<4>();
  } else if (length > 0) {
    to[0] = from[0];
    to[length / 2] = from[length / 2];
    to[length - 1] = from[length - 1];
  }
}

// One value of any length as a list keeps it: 16 bytes. key is its order key (longOrderKey in
// core/order/long_order.h); place packs where its digits lie in the list's digit buffer (43 bits of
// offset), how many there are (20 bits, enough for kMaxLongDigits) and its sign (1 bit).
struct LongValue {
  std::uint64_t key = 0;
  std::uint64_t place = 0;

  [[nodiscard]] std::uint64_t offset() const { return place >> 21; }
  [[nodiscard]] std::size_t length() const { return (place >> 1) & 0xfffff; }
  [[nodiscard]] bool negative() const { return (place & 1) != 0; }
};
static_assert(sizeof(LongValue) == 16);
static_assert(kMaxLongDigits <= 0xfffff);

// A list of values of any length: every value's digits once, without leading zeros, in one byte
// buffer, and one LongValue per value. The value 0 is the digit "0" (and -0 is 0); every 0 in
// the list shares one digit. Growing keeps no second copy: the buffers are enlarged in place
// where the allocator can remap them, so a list costs its digits plus 16 bytes a value (and,
// built by addValue, the unused ends of a few hundred pieces of at most 4 KiB).
class LongList {
 public:
  LongList();
  ~LongList();
  LongList(LongList&& other) noexcept;
  LongList& operator=(LongList&& other) noexcept;
  LongList(const LongList&) = delete;
  LongList& operator=(const LongList&) = delete;

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::span<LongValue> values() { return {values_, size_}; }
  [[nodiscard]] std::span<const LongValue> values() const { return {values_, size_}; }

  // The start of the digit buffer: a value's digits are digitBase() + offset(), length() bytes.
  // Stays put once the list is built.
  [[nodiscard]] const char* digitBase() const { return digits_; }
  [[nodiscard]] std::string_view digits(const LongValue& value) const {
    return {digits_ + value.offset(), value.length()};
  }
  // The end of the digit buffer's memory, which may lie past the last value's digits: the bytes
  // up to it may be read, whatever they hold.
  [[nodiscard]] const char* readableEnd() const { return digits_ + digitCapacity_; }

  // The least and the greatest key and the most digits among the values, kept as they are
  // added, so that a sort need not look for them (moving the values keeps them). A list that
  // adopt made has none: bounds() is empty.
  struct KeyBounds {
    std::uint64_t low = ~std::uint64_t{0};
    std::uint64_t high = 0;
    std::size_t longest = 0;

    void add(const LongValue& value) {
      low = std::min(low, value.key);
      high = std::max(high, value.key);
      longest = std::max(longest, value.length());
    }
  };
  [[nodiscard]] std::optional<KeyBounds> bounds() const {
    return boundsKept_ ? std::optional<KeyBounds>(bounds_) : std::nullopt;
  }

  // A list made of buffers built elsewhere, which it takes and frees: digits, of digitSize bytes,
  // from std::malloc, and values, of size values, from std::malloc (or null when size is 0). The
  // digit buffer may hold other bytes between the values' digits.
  // REQUIRES: digits[0] is '0', the digit of every 0; every value was made by placeValue on
  // digits.
  static LongList adopt(char* digits, std::size_t digitSize, LongValue* values, std::size_t size);

  // The value whose length digits lie at offset in digits (none: 0, whatever the sign), its key
  // made. REQUIRES: no leading zero, and length <= kMaxLongDigits.
  [[nodiscard]] static LongValue placeValue(const char* digits, std::uint64_t offset,
                                            std::size_t length, bool negative);
  // The same, its key made by paddedLongOrderKey. REQUIRES: as placeValue, length >= 1, and
  // kPaddedKeyBytes bytes readable from digits + offset.
  [[nodiscard]] static LongValue placePaddedValue(const char* digits, std::uint64_t offset,
                                                  std::size_t length, bool negative) {
    return {.key = paddedLongOrderKey(negative, digits + offset, length),
            .place = (offset << 21) | (std::uint64_t{length} << 1) |
                     static_cast<std::uint64_t>(negative)};
  }

  // Building, one value at a time. Throws std::bad_alloc when memory cannot hold the list.
  // Makes room for count values in all, so that adding them allocates nothing more.
  void reserve(std::size_t count);
  // Adds digits to the value being built.
  // REQUIRES: no leading zero (the first digit of a value is not '0').
  void appendDigits(const char* digits, std::size_t length);
  // How many digits the value being built has so far.
  [[nodiscard]] std::size_t pendingDigits() const { return digitSize_ - pendingStart_; }
  // Ends the value being built and adds it; with no digits it is 0, whatever the sign.
  void finishValue(bool negative);

  // How many bytes addValue may read from its digits on, for a value of fewer digits.
  static constexpr std::size_t kAddReadBytes = 48;
  static_assert(kPaddedKeyBytes <= kAddReadBytes);
  // Adds a whole value at once, as appendDigits then finishValue do, with copies and loads of
  // fixed sizes: from digits on it reads max(length, kAddReadBytes) bytes, whatever lies past
  // the value's digits. REQUIRES: no value being built, no leading zero, and
  // length <= kMaxLongDigits.
  void addValue(const char* digits, std::size_t length, bool negative) {
    const std::uint64_t key = length == 0 ? 0 : paddedLongOrderKey(negative, digits, length);
    Piece& piece = pieces_[pieceOf(key, negative)];
    if (length + kAddReadBytes > piece.end - piece.next || size_ == capacity_) {
      makeRoom(piece, length);
    }
    char* const to = digits_ + piece.next;
    std::memcpy(to, digits, kAddReadBytes);
    if (length > kAddReadBytes) std::memcpy(to, digits, length);
    LongValue value;
    if (length == 0) [[unlikely]] {
      value = placeValue(digits_, 0, 0, negative);
    } else {
      value.place = (std::uint64_t{piece.next} << 21) | (std::uint64_t{length} << 1) |
                    static_cast<std::uint64_t>(negative);
      value.key = key;
    }
    bounds_.add(value);
    values_[size_++] = value;
    piece.next += length;
    // The group's next value comes some hundred values on, when the line after this one would
    // long have left the cache: it is asked for now, to be written then (within the piece).
    __builtin_prefetch(digits_ + std::min(piece.next + 64, piece.end), 1);
  }

 private:
  // addValue lays the digits of values with keys near one another near one another, in pieces
  // of the buffer of up to kPieceBytes (more for a longer value), one piece at a time for each
  // group of keys: a writer
  // takes the values in key order, and finds each group's digits together in its cache rather
  // than each value's somewhere else in the whole buffer. Non-negative values are grouped by
  // the top bits of their keys' 18 digits (below 2^60, so below 223 << 52), negative ones by
  // their lengths, which their keys are ordered by first.
  struct Piece {
    std::size_t next = 0;
    std::size_t end = 0;
  };
  static constexpr std::size_t kPieces = 256;
  static constexpr std::size_t kFirstPieceBytes = 256;
  static constexpr std::size_t kPieceBytes = 4096;
  [[nodiscard]] static std::size_t pieceOf(std::uint64_t key, bool negative) {
    return negative ? 224 + ((key >> 40) & 31) : (key >> 52) & 0xff;
  }

  void push(const LongValue& value);
  // Room for one more value of length digits in the piece, and addValue's reads past them.
  void makeRoom(Piece& piece, std::size_t length);
  void growDigits(std::size_t needed);
  void growValues();

  char* digits_ = nullptr;
  std::size_t digitSize_ = 0;
  std::size_t digitCapacity_ = 0;
  std::size_t pendingStart_ = 0;
  LongValue* values_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  KeyBounds bounds_;
  bool boundsKept_ = true;
  std::array<Piece, kPieces> pieces_{};
};

}  // namespace catorder

#endif  // CATORDER_CORE_ORDER_LONG_LIST_H_
