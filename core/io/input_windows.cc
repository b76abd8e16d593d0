// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/input_windows.h"

#include <cassert>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/threads/prefault.h"

namespace catorder {
namespace {

// The first read asks for this much: enough for the count, which alone tells whether the
// threads will pay, and little enough that a short list costs nothing more.
constexpr std::size_t kCountReadBytes = std::size_t{4} << 10;

}  // namespace

InputWindows::InputWindows(const BlockReader& read, std::size_t capacity)
    : read_(read),
      capacity_(capacity),
      windows_{std::make_unique_for_overwrite<char[]>(capacity), nullptr} {
  assert(capacity >= 2);
}

PlainCount InputWindows::readCount(std::size_t& at, std::uint64_t& count) {
  size_ = fill(windows_[0].get(), 0, ended_, failure_, 1, kCountReadBytes);
  for (;;) {
    const PlainCount read = takePlainCount(windows_[0].get(), size_, at, count);
    if (read != PlainCount::kUnfinished || ended_ || size_ == capacity_) return read;
    size_ = fill(windows_[0].get(), size_, ended_, failure_, size_ + 1);
  }
}

void InputWindows::readOn(std::size_t limit) {
  if (!ended_) size_ = fill(windows_[current_].get(), size_, ended_, failure_, limit);
}

void InputWindows::makeNext() { windows_[1] = std::make_unique_for_overwrite<char[]>(capacity_); }

void InputWindows::prefault(Crew& crew) {
  prefaultInParallel(windows_[current_].get() + size_, capacity_ - size_, crew);
  prefaultInParallel(windows_[1 - current_].get(), capacity_, crew);
}

void InputWindows::release() {
  windows_[0].reset();
  windows_[1].reset();
}

std::size_t InputWindows::cut(std::size_t from) {
  char* const bytes = windows_[current_].get();
  for (;;) {
    if (ended_ && !failure_) return size_;
    std::size_t cut = size_;
    while (cut > from && !isSpace(bytes[cut - 1])) --cut;
    if (cut != from) return cut;
    if (size_ == capacity_ || ended_) return kNoCut;
    size_ = fill(bytes, size_, ended_, failure_, size_ + 1);
  }
}

void InputWindows::carry(std::size_t cut, bool ahead) {
  nextSize_ = size_ - cut;
  std::memcpy(windows_[1 - current_].get(), windows_[current_].get() + cut, nextSize_);
  nextEnded_ = false;
  aheadRead_ = ahead;
}

std::optional<std::size_t> InputWindows::carryAhead(std::size_t from, std::size_t cut,
                                                    std::size_t rest) {
  const std::size_t mostHere = (cut - from + 1) / 2;
  const bool ahead = !ended_ && (rest == kNoLimit || rest > mostHere);
  carry(cut, ahead);
  if (!ahead) return std::nullopt;
  return readLimit(0, rest == kNoLimit ? kNoLimit : rest - mostHere);
}

void InputWindows::readAhead(std::size_t limit) {
  nextSize_ = fill(windows_[1 - current_].get(), nextSize_, nextEnded_, aheadFailure_, limit);
}

void InputWindows::next(std::size_t cut, std::size_t limit) {
  if (aheadRead_) {
    current_ = 1 - current_;
    size_ = nextSize_;
    ended_ = nextEnded_;
    failure_ = std::exchange(aheadFailure_, nullptr);
  } else {
    char* const bytes = windows_[current_].get();
    std::memmove(bytes, bytes + cut, size_ - cut);
    size_ = fill(bytes, size_ - cut, ended_, failure_, limit);
  }
  aheadRead_ = false;
}

Replay InputWindows::replay(std::string head, std::size_t taken, std::size_t at,
                            std::size_t cut) const {
  const char* const bytes = windows_[current_].get();
  const std::size_t end = aheadRead_ ? cut : size_;
  return {
      std::move(head),
      taken,
      std::string_view(bytes + at, end - at),
      aheadRead_ ? std::string_view(windows_[1 - current_].get(), nextSize_) : std::string_view(),
      {read_, aheadRead_ ? nextEnded_ : ended_, aheadRead_ ? aheadFailure_ : failure_}};
}

// Reads into buf after its first size bytes until it is full, holds limit bytes, or the input
// ends, asking for at most mostARead bytes a read; returns the new size. A failed read ends the
// reading, and is kept in failure.
std::size_t InputWindows::fill(char* buf, std::size_t size, bool& ended,
                               std::exception_ptr& failure, std::size_t limit,
                               std::size_t mostARead) {
  try {
    while (size < capacity_ && size < limit && !ended) {
      // A single read asks for what one thread's reader asks for, so that a short list costs
      // no more than it does on one thread.
      const std::size_t want =
          std::min(mostARead, limit <= size + 1 ? std::min(capacity_ - size, kReadBlockSize)
                                                : capacity_ - size);
      const std::size_t got = read_(buf + size, want);
      ended = got == 0;
      size += got;
    }
  } catch (...) {
    failure = std::current_exception();
    ended = true;
  }
  return size;
}

}  // namespace catorder
