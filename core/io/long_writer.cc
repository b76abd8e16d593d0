// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/long_writer.h"

#include "core/io/output_text.h"

namespace catorder {
namespace {

// The text of a value of any length: its sign and its digits, as the list keeps them. A value
// may be longer than the buffer, so its text is laid in pieces.
struct LongText {
  const LongList& list;

  char* operator()(TextBuffer& out, char* at, const LongValue& value) const {
    if (value.negative()) at = out.put(at, "-");
    return out.put(at, list.digits(value));
  }
};

}  // namespace

void writeLongValues(int fd, const LongList& list, const WriteRules& rules) {
  writeText(fd, list.values(), LongText{list}, rules);
}

}  // namespace catorder
