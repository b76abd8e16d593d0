#ifndef CATORDER_PIVOTCAT_BUCKET_WRITER_H_
#define CATORDER_PIVOTCAT_BUCKET_WRITER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/io/rules.h"
#include "core/sort/radix_sort.h"
#include "core/threads/crew.h"
#include "pivotcat/bucket_blocks.h"

namespace catorder {

class PartWrites;

// Sorts the buckets of a BucketBlocks and writes their values to fd in written order, as
// writeValues would write the list sorted by radixSort, on the crew's threads. The buckets are
// cut into parts of some thousand values, whole buckets each; a thread takes the next part, sorts
// its buckets in cache, lays out their text and hands it in, to be written in its turn by
// whichever thread finds it next in line (core/io/part_writes.h), so that the sorting of later
// parts goes on while earlier ones are written and no stage waits for all threads.
//
// Into a pipe, whose reader every write waits for, a part's text fills a huge page, each thread's
// one buffer (PartWrites::PipeBuffers::kOneHuge), which the reader takes out at about half the
// cost of small pages; the first parts grow from small to full, so that the reader starts soon;
// and one thread fewer than the crew writes, leaving a processor to the reader.
class BucketWriter {
 public:
  // Takes all the memory that the writing needs, so that nothing is written when it is not
  // there. REQUIRES: no bucket of more than radix_sort_detail::kBufferKeys values.
  // Throws std::bad_alloc.
  BucketWriter(const BucketBlocks& blocks, std::vector<std::size_t> sizes, int fd,
               const WriteRules& rules, Crew& crew);
  BucketWriter(const BucketWriter&) = delete;
  BucketWriter& operator=(const BucketWriter&) = delete;
  ~BucketWriter();

  // Writes the whole list; when a write fails nothing after it is written, and Failure
  // ("write error: <reason>") is thrown.
  void write();

 private:
  struct Worker;
  // Sorts part's buckets into worker's values; returns how many.
  std::size_t sortPart(std::size_t part, Worker& worker) const;
  void writePart(std::size_t part, std::size_t worker);

  const BucketBlocks& blocks_;
  const std::vector<std::size_t> sizes_;
  const WriteRules& rules_;
  Crew& crew_;
  std::vector<std::size_t> parts_;  // each part's first bucket, then the number of buckets
  std::vector<Worker> workers_;
  std::unique_ptr<PartWrites> writes_;
  PartWork work_;                      // made beforehand too: a std::function may allocate
  std::atomic<std::size_t> begun_{0};  // the parts whose work has begun
};

}  // namespace catorder

#endif  // CATORDER_PIVOTCAT_BUCKET_WRITER_H_
