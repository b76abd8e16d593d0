// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_FILE_READER_H_
#define CATORDER_CORE_IO_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/io/list_reader.h"
#include "core/threads/crew.h"

namespace catorder {

// Sizes of the ranged reading, that tests may make small so that short files cross many
// ranges and reads. 0 stands for the default.
struct FileRanges {
  std::size_t minBytes = 0;   // shorter files are left to the sequential readers
  std::size_t readBytes = 0;  // what one pread asks for
  std::size_t minValues = 0;  // counted lists below this are left to them too
  // RangedScan's ranges for each thread of its crew: more than one, and a thread that the
  // machine's other work holds up leaves its ranges to the others.
  std::size_t rangesPerThread = 0;
  // The least text that a pass gives each of its threads (pivotcat/pass_rules.h): tests make it
  // 1, so that a short file asked for on threads is taken on all of them.
  std::size_t minThreadBytes = 0;
};

// Reads the regular file open at fd from its offset to its end (its size when reading begins)
// as readValues reads it through read, which reads the same descriptor on from its offset: the
// same list or the same exception. The file is cut into one range a thread, each beginning just
// after whitespace, and each thread preads and scans its own range into values of its own; one
// hand-off then puts them in place. From the first range that holds anything but plain items
// before the list is complete (an error, a read that fails, a file that shrank), readValues
// reads on through read from that range's start, after a replay of the count and of stand-ins
// for the values before it, so every rule and message is its own. When fd is standard input
// (stdinFd true), its offset is then left where the list ends, as readValuesOnThreads's
// consumed tells. Returns nullopt, having read nothing through read and left the offset as it
// was, when fd is no regular file, the file is short, or its count is not plain or below
// kMinParallelReadValues.
// REQUIRES: threads >= 2.
[[nodiscard]] std::optional<std::vector<std::int32_t>> readFileInRanges(int fd, bool stdinFd,
                                                                        const BlockReader& read,
                                                                        ReadRules rules,
                                                                        int threads,
                                                                        FileRanges sizes = {});

// For a caller that takes the values as they come, without a list of them: a regular file cut
// into one range a thread of crew (or sizes.rangesPerThread), as readFileInRanges cuts it, each
// range scanned by one thread.
class RangedScan {
 public:
  // Takes the count from fd's offset on and cuts the rest of the file into ranges; reads nothing
  // through the offset. ready() is false where readFileInRanges would return nullopt.
  RangedScan(int fd, ReadRules rules, Crew& crew, FileRanges sizes = {});
  // Whether ready() may be true for fd: the cheap part of the test, before any crew is made.
  [[nodiscard]] static bool mayTake(int fd, ReadRules rules, FileRanges sizes = {});
  RangedScan(const RangedScan&) = delete;
  RangedScan& operator=(const RangedScan&) = delete;
  ~RangedScan();

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] std::size_t ranges() const;
  [[nodiscard]] std::size_t count() const { return count_; }  // 0 without a count
  [[nodiscard]] std::uint64_t end() const { return end_; }    // the file's size
  // After a scan: where the last value ends in the file (where the count ends, without values).
  [[nodiscard]] std::uint64_t valuesEnd() const { return valuesEnd_; }
  // After a complete scan, for a caller that takes the list from it: where the one-thread reader
  // leaves the file's offset, after the last value without --strict, else at the end that it
  // read to (preads moved nothing). Sets the offset there when fd is standard input, the one
  // descriptor whose offset outlives the run, and returns it.
  std::uint64_t leaveOffsetAfterList(ReadRules rules) const;

  // Scans every range on the crew, handing its values in order to take(range, values, size),
  // from the range's own thread. Returns each range's number of values, or nullopt when any
  // range holds anything but plain items or could not be read whole (the one-thread reader's
  // business). May be called again: the file is read again.
  using Take = std::function<void(std::size_t range, const std::int32_t* values, std::size_t size)>;
  std::optional<std::vector<std::size_t>> scan(const Take& take);

  // A sample of the values for a cheap look before a scan, that stands for the whole file
  // whatever the order of its values: the first `perWindow` plain values in each of `windows`
  // small windows spread evenly over the values' text (the item that a window's start cuts left
  // out), read on the crew; the bytes that the sampled values and their whitespace took; and the
  // values the list is expected to hold: the count, or without one, as many as the sample's
  // bytes a value promise.
  struct Sample {
    std::vector<std::int32_t> values;
    std::uint64_t bytes = 0;
    std::uint64_t expected = 0;
  };
  [[nodiscard]] Sample sample(std::size_t windows, std::size_t perWindow) const;

  // The sample that a pass over the whole file judges it by: a few values from one window for
  // every 64 KiB of the values' text (256 windows at the least), so that a window's values,
  // alike in a sorted list, never weigh more than a sixty-four-thousandth of the list.
  [[nodiscard]] Sample spreadSample() const;

 private:
  struct Parts;
  const int fd_;
  Crew& crew_;
  const FileRanges sizes_;
  std::unique_ptr<Parts> parts_;
  std::size_t count_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t valuesEnd_ = 0;
  bool ready_ = false;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_FILE_READER_H_
