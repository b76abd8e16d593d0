// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/plain_items.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace catorder {
namespace {

struct Scanned {
  std::vector<std::int32_t> values;
  std::size_t stop;
  bool operator==(const Scanned&) const = default;
};

Scanned scanned(const std::string& text) {
  std::vector<std::int32_t> out((text.size() + 1) / 2);
  const char* stop = nullptr;
  const std::size_t count =
      scanPlainItems(text.data(), text.data() + text.size(), out.data(), &stop);
  out.resize(count);
  return {out, static_cast<std::size_t>(stop - text.data())};
}

// The rule itself, a whitespace-separated word at a time: a sign or none, one to ten digits,
// a 32-bit value; the scan stops where the first other word begins.
Scanned expected(const std::string& text) {
  Scanned found{{}, 0};
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && isSpace(static_cast<unsigned char>(text[at]))) ++at;
    found.stop = at;
    if (at == text.size()) return found;
    std::size_t wordEnd = at;
    while (wordEnd < text.size() && !isSpace(static_cast<unsigned char>(text[wordEnd]))) ++wordEnd;
    const std::string word = text.substr(at, wordEnd - at);
    const std::size_t digits = word[0] == '-' || word[0] == '+' ? 1 : 0;
    if (word.size() == digits || word.size() - digits > 10 ||
        word.find_first_not_of("0123456789", digits) != std::string::npos) {
      return found;
    }
    const long long value = std::stoll(word.substr(digits)) * (word[0] == '-' ? -1 : 1);
    if (value < INT32_MIN || value > INT32_MAX) return found;
    found.values.push_back(static_cast<std::int32_t>(value));
    at = wordEnd;
  }
}

TEST(PlainItems, ScanTakesWhatTheRuleTakesAcrossChunks) {
  // Long texts, so that the chunks of 64 bytes are parsed at once where the processor can: items
  // that cross a chunk's end, signs at its edges, and one piece that stops the scan somewhere.
  const std::vector<std::string> pieces = {
      "7",          "-3", "+5", "0",  "-0", "123456789",       "2147483647", "-2147483648",
      "0000000001", " ",  "\n", "\t", "  ", "               ", "99999"};
  const std::vector<std::string> stoppers = {
      "2147483648", "-2147483649", "12345678901", "3-4",     "5+",         "x",          "--1",
      "-",          "+",           "1x2",         "\r\v\f?", "9999999999", "-4294967296"};
  std::mt19937 random(31);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int items = static_cast<int>(random() % 200);
    const int stopAt = round % 3 == 0 ? -1 : static_cast<int>(random() % 200);
    for (int i = 0; i < items; ++i) {
      text += i == stopAt ? stoppers[random() % stoppers.size()] : pieces[random() % pieces.size()];
      text += (random() % 4 == 0) ? "\n" : " ";
    }
    if (round % 5 == 0 && !text.empty()) text.pop_back();  // the last item at the text's end
    ASSERT_EQ(scanned(text), expected(text)) << "text '" << text << "'";
  }
}

}  // namespace
}  // namespace catorder
