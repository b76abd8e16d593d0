// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_INPUT_FILES_H_
#define CATORDER_CORE_IO_INPUT_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace catorder {

class Crew;
class ReadAhead;

// The FILE operands read one after another as one input, "-" standing for standard input.
// Between two files comes one line break, so that the end of a file ends an item. A file is
// opened only when the reading reaches it, and closed at its end; standard input is left open,
// and a second "-" reads on from where the first stopped. A pipe is enlarged (enlargePipe,
// core/io/fd_io.h) when it is reached, and with readAhead a pipe or socket is read ahead on a
// thread of its own (core/io/read_ahead.h), which stops at its end: what read returns and throws
// is the same either way.
class InputFiles {
 public:
  // No names reads standard input.
  explicit InputFiles(std::vector<std::string> names, bool readAhead = false);
  InputFiles(const InputFiles&) = delete;
  InputFiles& operator=(const InputFiles&) = delete;
  ~InputFiles();

  // Fills buf with at most size bytes and returns how many; 0 after the last file's end.
  // REQUIRES: size > 0.
  // Throws Failure("<name>: <reason>") when a file cannot be opened, read or closed, the name
  // printed whole, as is when it is plain text and quoted safely otherwise; for standard input
  // Failure("read error: <reason>").
  [[nodiscard]] std::size_t read(char* buf, std::size_t size);

  // As read, with a regular file's next bytes, for a request of some MiB, read by the crew's
  // threads at once, a part each (one thread's copy out of the page cache took a third of a
  // threaded run): the same bytes, and the file's offset moved past them, as read gives. A part
  // that fails or comes short (a file changed while it is read) ends the bytes given there, and
  // the next call reads on from it; anything else goes through read.
  [[nodiscard]] std::size_t readOnCrew(char* buf, std::size_t size, Crew& crew);

  // The descriptor of the input when it is a single file or standard input alone, opened now as
  // read would open it (and failing as it would); -1 for several files. read goes on from the
  // descriptor's offset.
  [[nodiscard]] int soleFile();

  // As soleFile, for a reader that takes nothing but a regular file: -1, with nothing opened,
  // when the sole FILE is there and is not one. A FIFO opened and closed unread would drop what
  // its writer had put in it, and the writer, finding no reader, would stop or be killed.
  [[nodiscard]] int soleRegularFile();

  // Sets standard input's offset just after the first `consumed` bytes of the input that read
  // gave, when standard input was read and can seek and those bytes end within or before its
  // part: what the reading took no more than a look at is left for the next reader, as head
  // leaves it. Does nothing otherwise.
  void leaveStandardInputAt(std::uint64_t consumed);

  // For a list that could not be read: sets a seekable standard input back where it was when
  // it was opened, so that how far a failed run read (which differs with the threads) never
  // shows. Does nothing otherwise.
  void giveBackStandardInput() { leaveStandardInputAt(0); }

 private:
  void open();
  void startReading();
  void countGiven(std::size_t got);  // the bytes that read or readOnCrew gave
  void close();

  std::vector<std::string> names_;
  std::size_t next_ = 0;  // the next name to open
  int fd_ = -1;           // the file being read, or -1 between files
  bool ownsFd_ = false;   // fd_ is a file opened here, not standard input
  std::string what_;      // how messages name the file being read
  bool readAhead_;
  std::unique_ptr<ReadAhead> ahead_;  // the file being read, read ahead
  // The bytes read gave, and standard input's last part of them: where it began among them,
  // its offset then (-1 when it cannot seek), and its length.
  std::uint64_t given_ = 0;
  std::uint64_t stdinStart_ = 0;
  std::int64_t stdinOffset_ = -1;
  std::uint64_t stdinLength_ = 0;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_INPUT_FILES_H_
