#ifndef CATORDER_TESTS_SUPPORT_LONG_ARRANGEMENT_H_
#define CATORDER_TESTS_SUPPORT_LONG_ARRANGEMENT_H_

// A plain reference for values of any length, for holding the fast order and sorts against.

#include <string>
#include <vector>

#include "core/order/long_list.h"
#include "tests/support/arrangement.h"

namespace catorder::testing {

// The texts of the list's values in order, each with its minus sign.
std::vector<std::string> textsOf(const LongList& list);

// A list of the values that the items (decimal integers, any sign, any leading zeros) write.
LongList longListOf(const std::vector<std::string>& items);

// All the texts back to back.
std::string joined(const std::vector<std::string>& texts);

// The expected text for values written as decimal texts without leading zeros ("0", "-12",
// "18446744073709551616"): the non-negative texts sorted by s + t > t + s, then the negative
// values from the one nearest zero downwards, all back to back.
std::string arrangedLongByStrings(const std::vector<std::string>& texts);

// The same, written as `how` asks (the reverse order, a separator; tests/support/arrangement.h).
std::string arrangedLongByStrings(const std::vector<std::string>& texts, const Writing& how);

}  // namespace catorder::testing

#endif  // CATORDER_TESTS_SUPPORT_LONG_ARRANGEMENT_H_
