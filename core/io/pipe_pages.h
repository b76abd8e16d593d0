// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_PIPE_PAGES_H_
#define CATORDER_CORE_IO_PIPE_PAGES_H_

#include <cstddef>
#include <span>
#include <string_view>

namespace catorder {

// Text that goes into a pipe without being copied: the pipe is given the pages that hold it
// (vmsplice), and the process then lets go of them, so that the pages are never written again,
// whoever holds them next (the reading program, or another pipe that a splice moved them to).
// A copy into a pipe is made under the pipe's lock, which the reader waits for: handing pages
// over leaves the reader alone on the lock and halves what a pipe's worth of text costs.
//
// The pages: an anonymous mapping of whole pages of its own, no other object's memory beside.
//
// On huge pages, a huge page's pieces in the pipe are references to one page: the reader takes
// each piece out and lets go of it at about half the cost of a small page of its own, freed one by
// one (10^8 nine-digit values into cat: cat's system time 0.14 s against 0.28). A huge page is
// let go of whole, never a part of it, which would split it.
class PipePages {
 public:
  enum class Size { kSmall, kHuge };
  // The huge pages asked for (those of x86-64); where the system makes none, the room is in small
  // pages, let go of a huge page's worth at a time.
  static constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

  // At least `bytes` bytes, rounded up to whole pages of the size asked for. Throws
  // std::bad_alloc.
  explicit PipePages(std::size_t bytes, Size pages = Size::kSmall);
  PipePages(PipePages&& other) noexcept;
  PipePages& operator=(PipePages&&) = delete;
  PipePages(const PipePages&) = delete;
  PipePages& operator=(const PipePages&) = delete;
  ~PipePages();

  [[nodiscard]] std::span<char> room() const { return {data_, size_}; }

  // Hands the text, which begins at room().data(), to the pipe fd, as writeAll (core/io/fd_io.h)
  // would write it. Where the system will not hand pages over, the rest of the text is written by
  // writeAll, whose verdict stands. The room must not be written again before letGo(text.size()).
  // Throws Failure("write error: <reason>").
  void hand(int fd, std::string_view text) const;
  // Lets go of the pages that hold the first `bytes` bytes of the room (on huge pages, the whole
  // huge pages): the room reads as zeros there afterwards, on fresh pages (mapped at once), and
  // may be written again. Apart from hand(),
  // so that the thread that fills the room pays for it, not the one whose writes all others wait
  // for. Throws std::bad_alloc when the pages cannot be let go of (then the room must not be used).
  void letGo(std::size_t bytes) const;
  // Lets go of all the room's pages, mapping no fresh ones: for a room that is not filled again,
  // so that the thread that is done with it frees its pages rather than the one that unmaps it.
  // Where they cannot be let go of, they go with the room.
  void drop() const;

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t unit_ = 0;  // what is let go of at a time: a page or a huge page
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_PIPE_PAGES_H_
