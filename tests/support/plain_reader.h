#ifndef CATORDER_TESTS_SUPPORT_PLAIN_READER_H_
#define CATORDER_TESTS_SUPPORT_PLAIN_READER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/list_reader.h"

namespace catorder::testing {

// What reading a whole input gives: the list, or the kind of error, the item it is in and the
// item's whole text (empty where there is no item: the input ended, or too many values).
struct PlainReading {
  std::vector<std::int32_t> values;
  std::optional<InputError::Kind> error;
  std::int64_t errorIndex = 0;
  std::string errorText;
  std::int64_t count = 0;
};

// The input format read the plain way, one byte at a time, for holding readValues against.
// Stops with no values once it has read a count above maxCount (so a test need not allocate it).
// Without a count, at most maxValues values are taken.
PlainReading plainRead(std::string_view input, std::int64_t maxCount, ReadRules rules = {},
                       std::int64_t maxValues = kMaxCount);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_PLAIN_READER_H_
