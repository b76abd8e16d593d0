// core/order: the order of the values, which of two is written first, in every width and form.
#include "core/order/long_list.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/order/long_order.h"

namespace catorder {
namespace {

// The digit buffer's offsets are 43 bits wide.
constexpr std::size_t kMaxDigitBytes = std::size_t{1} << 43;
constexpr std::size_t kFirstDigitCapacity = std::size_t{64} * 1024;

// Enlarges a malloc'd block to bytes. realloc rather than a fresh block and a copy: for large
// blocks the allocator moves the pages instead of copying them, so growing never holds the old
// and the new buffer at once, and the capacity not yet written takes no memory.
void* enlarge(void* block, std::size_t bytes) {
  void* const larger = std::realloc(block, bytes);
  if (larger == nullptr) throw std::bad_alloc();
  return larger;
}

std::size_t grown(std::size_t capacity, std::size_t needed, std::size_t least) {
  std::size_t next = capacity < least ? least : capacity;
  while (next < needed) next += next / 2;
  return next;
}

}  // namespace

LongList::LongList() {
  digits_ = static_cast<char*>(enlarge(nullptr, kFirstDigitCapacity));
  digitCapacity_ = kFirstDigitCapacity;
  // The digit that every 0 shares.
  digits_[0] = '0';
  digitSize_ = 1;
  pendingStart_ = 1;
}

LongList::~LongList() {
  std::free(digits_);
  std::free(values_);
}

LongList::LongList(LongList&& other) noexcept
    : digits_(std::exchange(other.digits_, nullptr)),
      digitSize_(std::exchange(other.digitSize_, 0)),
      digitCapacity_(std::exchange(other.digitCapacity_, 0)),
      pendingStart_(std::exchange(other.pendingStart_, 0)),
      values_(std::exchange(other.values_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      bounds_(std::exchange(other.bounds_, {})),
      boundsKept_(std::exchange(other.boundsKept_, true)),
      pieces_(std::exchange(other.pieces_, {})) {}

LongList& LongList::operator=(LongList&& other) noexcept {
  if (this != &other) {
    std::free(digits_);
    std::free(values_);
    digits_ = std::exchange(other.digits_, nullptr);
    digitSize_ = std::exchange(other.digitSize_, 0);
    digitCapacity_ = std::exchange(other.digitCapacity_, 0);
    pendingStart_ = std::exchange(other.pendingStart_, 0);
    values_ = std::exchange(other.values_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    bounds_ = std::exchange(other.bounds_, {});
    boundsKept_ = std::exchange(other.boundsKept_, true);
    pieces_ = std::exchange(other.pieces_, {});
  }
  return *this;
}

void LongList::reserve(std::size_t count) {
  if (count <= capacity_) return;
  // Overflow check.
  if (count > SIZE_MAX / sizeof(LongValue)) throw std::bad_alloc();
  values_ = static_cast<LongValue*>(enlarge(values_, count * sizeof(LongValue)));
  capacity_ = count;
}

void LongList::appendDigits(const char* digits, std::size_t length) {
  assert(pendingDigits() > 0 || length == 0 || digits[0] != '0');
  if (length > digitCapacity_ - digitSize_) growDigits(length);
  copyDigits(digits_ + digitSize_, digits, length);
  digitSize_ += length;
}

void LongList::growDigits(std::size_t needed) {
  if (needed > kMaxDigitBytes - digitSize_) throw std::bad_alloc();
  const std::size_t capacity = grown(digitCapacity_, digitSize_ + needed, kFirstDigitCapacity);
  digits_ = static_cast<char*>(enlarge(digits_, capacity));
  digitCapacity_ = capacity;
}

void LongList::makeRoom(Piece& piece, std::size_t length) {
  assert(pendingDigits() == 0);
  if (length + kAddReadBytes > piece.end - piece.next) {
    // Small pieces while the list is small, so that a short list takes no more memory for
    // being grouped.
    const std::size_t bytes = std::max(std::clamp(digitSize_ / 16, kFirstPieceBytes, kPieceBytes),
                                       length + kAddReadBytes);
    if (bytes > digitCapacity_ - digitSize_) growDigits(bytes);
    piece = {.next = digitSize_, .end = digitSize_ + bytes};
    digitSize_ += bytes;
    pendingStart_ = digitSize_;
  }
  if (size_ == capacity_) growValues();
}

void LongList::growValues() {
  const std::size_t capacity = grown(capacity_, size_ + 1, 4096);
  if (capacity > SIZE_MAX / sizeof(LongValue)) throw std::bad_alloc();
  values_ = static_cast<LongValue*>(enlarge(values_, capacity * sizeof(LongValue)));
  capacity_ = capacity;
}

LongList LongList::adopt(char* digits, std::size_t digitSize, LongValue* values, std::size_t size) {
  assert(digitSize >= 1 && digits[0] == '0');
  LongList list;
  std::free(list.digits_);
  list.digits_ = digits;
  list.digitSize_ = digitSize;
  list.digitCapacity_ = digitSize;
  list.pendingStart_ = digitSize;
  list.values_ = values;
  list.size_ = size;
  list.capacity_ = size;
  list.boundsKept_ = false;
  return list;
}

LongValue LongList::placeValue(const char* digits, std::uint64_t offset, std::size_t length,
                               bool negative) {
  assert(length <= kMaxLongDigits);
  LongValue value;
  if (length == 0) {
    value.place = std::uint64_t{1} << 1;  // the shared "0" at offset 0
  } else {
    value.place =
        (offset << 21) | (std::uint64_t{length} << 1) | static_cast<std::uint64_t>(negative);
  }
  value.key = longOrderKey(value.negative(), {digits + value.offset(), value.length()});
  return value;
}

void LongList::finishValue(bool negative) {
  push(placeValue(digits_, pendingStart_, pendingDigits(), negative));
  pendingStart_ = digitSize_;
}

void LongList::push(const LongValue& value) {
  if (size_ == capacity_) growValues();
  bounds_.add(value);
  values_[size_++] = value;
}

}  // namespace catorder
