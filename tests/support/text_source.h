#ifndef CATORDER_TESTS_SUPPORT_TEXT_SOURCE_H_
#define CATORDER_TESTS_SUPPORT_TEXT_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/failure.h"
#include "core/io/list_reader.h"

namespace catorder::testing {

// Serves text in pieces of at most `piece` bytes, as a pipe might; then, when failing, the read
// error "read error: Input/output error" instead of the end. The text must outlive the reader.
BlockReader textInPieces(std::string_view text, std::size_t piece, bool failing = false);

// What a reader gave: the list, or the message of the Failure it threw instead.
struct ReadOutcome {
  std::vector<std::int32_t> values;
  std::string error;
  bool operator==(const ReadOutcome&) const = default;
};

template <class Read>
ReadOutcome outcomeOf(Read read) {
  try {
    return {read(), ""};
  } catch (const Failure& failure) {
    return {{}, failure.what()};
  }
}

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_TEXT_SOURCE_H_
