// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_INPUT_WINDOWS_H_
#define CATORDER_CORE_IO_INPUT_WINDOWS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/io/input_text.h"
#include "core/io/list_reader.h"
#include "core/io/plain_items.h"
#include "core/threads/crew.h"

namespace catorder {

// The input read into two windows of one size in turn, for threads to scan: the current one,
// and the next one, read ahead on one thread while the others scan. A window's part ends just
// after its last whitespace, where no item can begin or end; the bytes after it, the carried
// item, begin the next window. The threaded reader (core/io/parallel_reader.h) and pivotcat's
// pass from a stream read their input this way. A failed read ends the reading of a window and
// is kept, for readValues to meet where one thread would, after a replay.
class InputWindows {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

  // Makes the first window; throws std::bad_alloc.
  // REQUIRES: capacity >= 2.
  InputWindows(const BlockReader& read, std::size_t capacity);

  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] const char* bytes() const { return windows_[current_].get(); }
  [[nodiscard]] std::size_t size() const { return size_; }
  // Whether the current window holds the end of the input, or a failed read.
  [[nodiscard]] bool ended() const { return ended_; }
  [[nodiscard]] bool failed() const { return failure_ != nullptr; }

  // Reads the start of the input into the first window for a count: a short first read, so
  // that a short list costs no more than one thread's reader, then one block at a time while
  // the count goes on. Returns what takePlainCount returns for the bytes read (kUnfinished only
  // when the input or the window ended within the count); kTaken sets at and count.
  PlainCount readCount(std::size_t& at, std::uint64_t& count);
  // Reads the current window on until it is full, holds limit bytes, or the input ends.
  void readOn(std::size_t limit);

  // Makes the second window; throws std::bad_alloc.
  void makeNext();
  // Maps both windows' pages on the crew, ahead of the reads that fill them.
  void prefault(Crew& crew);
  void release();

  // Where the current window's part ends: after its last whitespace, unless the input ends in
  // it. kNoCut for a window without whitespace after from, a single long item; but an item that
  // has not ended yet is read on as one thread would, unless the window is full.
  std::size_t cut(std::size_t from);

  // Cuts [from, cut) of the current window into at most mostBlocks blocks of about minBlock
  // bytes or more, each beginning just after whitespace; calls put(b, begin, end) for each and
  // returns how many.
  template <typename Put>
  std::size_t split(std::size_t from, std::size_t cut, std::size_t minBlock, std::size_t mostBlocks,
                    Put put) const {
    const char* const at = bytes();
    const std::size_t length = cut - from;
    const std::size_t blocks = std::clamp<std::size_t>(length / minBlock, 1, mostBlocks);
    std::size_t begin = from;
    for (std::size_t b = 0; b < blocks; ++b) {
      std::size_t end = cut;
      if (b + 1 < blocks) {
        end = std::max(begin, from + length * (b + 1) / blocks);
        while (end < cut && !isSpace(at[end])) ++end;
        end = std::min(end + 1, cut);
      }
      put(b, begin, end);
      begin = end;
    }
    return blocks;
  }

  // How far a window that starts at from may be read when the list needs at most rest more
  // values (kNoLimit: no such limit): each takes a digit and a whitespace at least, and one
  // thread's reader reads no further than the list's last value.
  [[nodiscard]] static std::size_t readLimit(std::size_t from, std::size_t rest) {
    return rest == kNoLimit ? kNoLimit : from + 2 * rest;
  }

  // carry, for a scan of [from, cut) while the next window is read ahead, unless the input has
  // ended or [from, cut) may hold the last of rest values, so that the input is not read much
  // further than one thread would: returns readAhead's limit, or nullopt when not ahead.
  std::optional<std::size_t> carryAhead(std::size_t from, std::size_t cut, std::size_t rest);
  // Starts the next window with the carried item, the bytes from cut on; with ahead, readAhead
  // then reads it on, and next takes it as it is.
  void carry(std::size_t cut, bool ahead);
  // Reads the next window on up to limit bytes: on one thread, while the others scan.
  void readAhead(std::size_t limit);
  // Goes on to the next window, which the carried item starts: the one read ahead, or this one
  // with the carried item moved to its start and read on up to limit bytes.
  void next(std::size_t cut, std::size_t limit);

  // The input as readValues must see it to go on from the current window's byte at, after head
  // and taken stand-ins. When the next window has been read ahead, its bytes (the carried item
  // from cut on, and more) follow the current window's up to cut.
  [[nodiscard]] Replay replay(std::string head, std::size_t taken, std::size_t at,
                              std::size_t cut) const;

 private:
  std::size_t fill(char* buf, std::size_t size, bool& ended, std::exception_ptr& failure,
                   std::size_t limit, std::size_t mostARead = kNoLimit);

  const BlockReader& read_;
  const std::size_t capacity_;
  std::unique_ptr<char[]> windows_[2];
  std::size_t size_ = 0;
  std::size_t nextSize_ = 0;
  std::exception_ptr failure_;
  std::exception_ptr aheadFailure_;
  int current_ = 0;
  bool ended_ = false;
  bool nextEnded_ = false;
  bool aheadRead_ = false;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_INPUT_WINDOWS_H_
