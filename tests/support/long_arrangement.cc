/*
 * Turns decimal texts into a LongList and back, and works out the expected arrangement by sorting
 * strings alone. longListOf sends the texts through readLongValues, so the lists come from the
 * same reader that real input uses. arrangedLongByStrings never touches a LongList, which keeps
 * its answer independent of the list code it is compared with.
 */
#include "tests/support/long_arrangement.h"

#include <algorithm>
#include <cstring>

#include "core/io/list_reader.h"
#include "core/io/long_reader.h"

namespace catorder::testing {

std::vector<std::string> textsOf(const LongList& list) {
  std::vector<std::string> texts;
  for (const LongValue& value : list.values()) {
    texts.push_back((value.negative() ? "-" : "") + std::string(list.digits(value)));
  }
  return texts;
}

LongList longListOf(const std::vector<std::string>& items) {
  std::string input;
  for (const std::string& item : items) input += item + " ";
  // The lambda keeps its place here by reference; once offset reaches the input's size it returns
  // 0 bytes.
  std::size_t offset = 0;
  return readLongValues(
      [&](char* buf, std::size_t size) {
        const std::size_t count = std::min(size, input.size() - offset);
        std::memcpy(buf, input.data() + offset, count);
        offset += count;
        return count;
      },
      {.counted = false});
}

std::string joined(const std::vector<std::string>& texts) {
  std::string result;
  for (const std::string& text : texts) result += text;
  return result;
}

std::string arrangedLongByStrings(const std::vector<std::string>& texts) {
  return arrangedLongByStrings(texts, Writing{});
}

std::string arrangedLongByStrings(const std::vector<std::string>& texts, const Writing& how) {
  std::vector<std::string> nonNegative;
  std::vector<std::string> magnitudes;
  for (const std::string& text : texts) {
    if (text.starts_with('-')) {
      magnitudes.push_back(text.substr(1));
    } else {
      nonNegative.push_back(text);
    }
  }
  // Without leading zeros, the shorter magnitude is the smaller one.
  const auto smallerMagnitude = [](const std::string& s, const std::string& t) {
    // At equal length, byte order is numeric order: "19" comes before "20", and "9" before both by
    // its length.
    return s.size() != t.size() ? s.size() < t.size() : s < t;
  };
  std::vector<std::string> written;
  if (how.reverse) {
    // The larger magnitude goes first, so "-10" is written before "-2".
    std::sort(magnitudes.begin(), magnitudes.end(),
              [&](const std::string& s, const std::string& t) { return smallerMagnitude(t, s); });
    for (const std::string& magnitude : magnitudes) written.push_back("-" + magnitude);
    std::sort(nonNegative.begin(), nonNegative.end(),
              [](const std::string& s, const std::string& t) { return s + t < t + s; });
    written.insert(written.end(), nonNegative.begin(), nonNegative.end());
  } else {
    // Comparing both joinings puts "9" before "34", since "934" > "349", though 34 is the larger
    // number.
    std::sort(nonNegative.begin(), nonNegative.end(),
              [](const std::string& s, const std::string& t) { return s + t > t + s; });
    std::sort(magnitudes.begin(), magnitudes.end(), smallerMagnitude);
    written = nonNegative;
    for (const std::string& magnitude : magnitudes) written.push_back("-" + magnitude);
  }
  return joinedWith(written, how.separator);
}

}  // namespace catorder::testing
