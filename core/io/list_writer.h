// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_LIST_WRITER_H_
#define CATORDER_CORE_IO_LIST_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/io/output_text.h"
#include "core/io/rules.h"

namespace catorder {

// The longest text of a value: a sign and ten digits.
inline constexpr std::size_t kLongestValueText = 11;

// Writes the values to fd in decimal, with the rules' texts among them (see WriteRules): by
// default back to back, with no separator and no line break.
// Throws Failure("write error: <reason>").
void writeValues(int fd, std::span<const std::int32_t> values, const WriteRules& rules = {});

// Lays the texts of a run of values into out from at as writeValues lays them, for a writer that
// divides its list into runs (see layOut in core/io/output_text.h); returns the end of the text.
char* layOutValues(TextBuffer& out, char* at, std::span<const std::int32_t> values,
                   const WriteRules& rules, RunPlace place);

// The length of value's decimal text.
[[nodiscard]] std::size_t textLength(std::int32_t value);

}  // namespace catorder

#endif  // CATORDER_CORE_IO_LIST_WRITER_H_
