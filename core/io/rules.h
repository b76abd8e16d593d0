// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#ifndef CATORDER_CORE_IO_RULES_H_
#define CATORDER_CORE_IO_RULES_H_

#include <string>

namespace catorder {

// How the input is laid out and how closely it is checked.
struct ReadRules {
  // false: there is no count; every item is a value, read to the end of the input.
  bool counted = true;
  // With a count: the input must end after exactly that many values, with nothing but
  // whitespace after them.
  bool strict = false;
};

// What the output holds besides the values' texts. By default nothing: the texts back to back.
struct WriteRules {
  // Written between each two values: not before the first, nor after the last.
  std::string separator{};
  // A line break after the last value (after nothing, for an empty list).
  bool newline = false;
};

}  // namespace catorder

#endif  // CATORDER_CORE_IO_RULES_H_
