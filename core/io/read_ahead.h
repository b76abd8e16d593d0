// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_READ_AHEAD_H_
#define CATORDER_CORE_IO_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "core/threads/thread_group.h"

namespace catorder {

// Reads a pipe ahead of its reader, on a thread of its own, into a ring of a few MiB: the pipe is
// read while the reader parses what came before, and the program writing into the pipe seldom
// waits. Only for a descriptor whose bytes are gone once read (a pipe or a socket): on a file,
// reading ahead would move the offset that another process sharing it may rely on.
class ReadAhead {
 public:
  // Fills buf with at most size bytes and returns how many, 0 at the end: a BlockReader.
  using Source = std::function<std::size_t(char* buf, std::size_t size)>;

  // Starts reading source, which reads fd, ahead when fd is a pipe, FIFO or socket. Before each
  // call the thread waits for fd to have input (poll), so that it can be stopped while the writer
  // holds the pipe open with nothing written; should the waiting fail, read calls source itself
  // from there on. Null for any other descriptor, and when no thread or no memory can be had:
  // the caller then reads source itself.
  [[nodiscard]] static std::unique_ptr<ReadAhead> start(int fd, Source source);

  // Stops the reading, also one waiting for input; the bytes read and not taken are dropped.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // What source gives, in its order: fills buf with at most size bytes and returns how many, 0
  // after source's end. Once the bytes read before it are taken, throws what source threw, at
  // every call from then on; source is not called after its end or its failure.
  // REQUIRES: size > 0.
  [[nodiscard]] std::size_t read(char* buf, std::size_t size);

 private:
  ReadAhead(int fd, int wake, Source source, std::unique_ptr<char[]> ring);
  void fill();
  void fillRing();
  [[nodiscard]] bool awaitInput();

  const int fd_;
  const int wake_;  // an eventfd, readable once the reading is to stop
  Source source_;
  std::unique_ptr<char[]> ring_;

  // All under mutex_: the bytes put into the ring and taken from it since the start (the ring
  // holds [taken_, put_)), and how the reading stands.
  std::mutex mutex_;
  std::condition_variable readable_;
  std::condition_variable roomMade_;
  std::uint64_t put_ = 0;
  std::uint64_t taken_ = 0;
  std::exception_ptr failure_;
  bool ended_ = false;
  bool stopping_ = false;
  // The thread could not wait for input: it stopped, and read calls source itself.
  bool handedBack_ = false;

  ThreadGroup thread_;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_READ_AHEAD_H_
