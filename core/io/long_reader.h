// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LONG_READER_H_
#define CATORDER_CORE_IO_LONG_READER_H_

#include <cstdint>
#include <string>

#include "core/base/failure.h"
#include "core/io/list_reader.h"
#include "core/order/long_list.h"

namespace catorder {

// Malformed input for readLongValues: what was wrong and the item it is in (0 for the count,
// i for the i-th value; for kEndsEarly the first value missing, for kTextAfterTheEnd the count).
class LongInputError : public Failure {
 public:
  enum class Kind {
    kNotAnInteger,
    kNegativeCount,
    kCountTooLarge,
    kTooManyDigits,
    kTooManyValues,
    kEndsEarly,
    kTextAfterTheEnd,
  };

  LongInputError(Kind kind, std::int64_t index, const std::string& message)
      : Failure(message), kind_(kind), index_(index) {}

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::int64_t index() const { return index_; }

 private:
  Kind kind_;
  std::int64_t index_;
};

// Reads the input as readValues does (the count, whitespace, signs, an item ending where its
// digits end, values missing at the end being 0, the rules and the messages), but each value may
// have any number of digits up to kMaxLongDigits, leading zeros not counted.
// Throws LongInputError for malformed input and whatever read throws; when memory runs out,
// as readValues does: Failure with listOutOfMemory's words once a count has given the list's
// length, std::bad_alloc without one. consumed, when given, is set as readValues sets it
// (core/io/list_reader.h): how many bytes of the input the list took.
[[nodiscard]] LongList readLongValues(const BlockReader& read, ReadRules rules = {},
                                      std::uint64_t* consumed = nullptr);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LONG_READER_H_
