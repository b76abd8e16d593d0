#ifndef CATORDER_TESTS_SUPPORT_PLAIN_LONG_READER_H_
#define CATORDER_TESTS_SUPPORT_PLAIN_LONG_READER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/list_reader.h"
#include "core/io/long_reader.h"

namespace catorder::testing {

// What reading a whole input with values of any length gives: the values' texts without leading
// zeros ("0", "-12"), or the kind of error and the item it is in.
struct PlainLongReading {
  std::vector<std::string> texts;
  std::optional<LongInputError::Kind> error;
  std::int64_t errorIndex = 0;
  std::int64_t count = 0;
};

// The input format read the plain way, one byte at a time, for holding readLongValues against.
// Stops with count above maxCount once it has read a count above maxCount, or reached that many
// values without one (so a test need not allocate them).
PlainLongReading plainReadLong(std::string_view input, ReadRules rules, std::int64_t maxCount);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_PLAIN_LONG_READER_H_
