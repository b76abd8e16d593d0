// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LIST_READER_H_
#define CATORDER_CORE_IO_LIST_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/base/failure.h"
#include "core/io/rules.h"

namespace catorder {

// The longest list the programs take.
inline constexpr std::int32_t kMaxCount = 1073741823;

// Supplies the input: fills buf with at most size bytes and returns how many, 0 at its end.
using BlockReader = std::function<std::size_t(char* buf, std::size_t size)>;

// Malformed input: which item was wrong (0 for the count, i for the i-th value) and how.
// kInputEnds is at the first value missing, kTextAfterValues at the item after the last value
// (count + 1), kTooManyValues at the first value over the limit.
class InputError : public Failure {
 public:
  enum class Kind {
    kNotAnInteger,
    kOutOfRange,
    kNegativeCount,
    kCountTooLarge,
    kInputEnds,
    kTextAfterValues,
    kTooManyValues,
  };

  // count is the list's count, or -1 when the input has none; text is the offending input as
  // read, and the message quotes it safely.
  InputError(Kind kind, std::int64_t index, std::int64_t count, std::string_view text);

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::int64_t index() const { return index_; }

 private:
  Kind kind_;
  std::int64_t index_;
};

// Reads the count and then that many values. Items are decimal integers with an optional sign,
// separated by whitespace; an item ends where its digits end, so "3-4" is 3 then -4. Values that
// the input does not reach are 0 and the text after the last value is never read, unless
// rules.strict makes both errors. Empty input is the count 0. Without a count (rules.counted
// false) every item up to the end is a value, at most kMaxCount of them; empty input is then the
// empty list, and the memory the list takes while it grows stays within about twice its size.
// Throws InputError for malformed input and whatever read throws; when memory runs out once the
// list's length is known (from the count, or at the end without one), Failure with
// listOutOfMemory's words (core/base/failure.h), and before that std::bad_alloc.
[[nodiscard]] std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules = {});

// As readValues(read, rules), into list. With a count, list's own storage holds the values when
// it has room for them, so that a caller may prepare it (core/threads/prefault.h); what list held
// before is dropped. consumed, when given, is set as by the readValues below.
void readValuesInto(const BlockReader& read, ReadRules rules, std::vector<std::int32_t>& list,
                    std::uint64_t* consumed = nullptr);

// As readValues(read, rules), and sets consumed to how many bytes of the input the list took:
// with a count and without rules.strict, up to the end of the last value's text (of the count's,
// for the count 0), or all of the input that was read when it ended before; otherwise all of it.
// A caller may give back to the input what was read beyond that.
[[nodiscard]] std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules,
                                                   std::uint64_t* consumed);

// As above, with at most maxValues values in a list without a count, so that tests can reach the
// limit.
// REQUIRES: 0 <= maxValues <= kMaxCount.
[[nodiscard]] std::vector<std::int32_t> readValues(const BlockReader& read, ReadRules rules,
                                                   std::int32_t maxValues);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LIST_READER_H_
