// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/byte_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace catorder {
namespace {

// What a chunk taker did: its verdict, the values it took, where it left next and how many it
// may still take.
struct Taken {
  ChunkScan scan;
  std::vector<std::int32_t> values;
  std::ptrdiff_t next;
  std::int64_t left;
  bool operator==(const Taken&) const = default;
};

template <class Take>
Taken takeWith(const Take& take, const std::string& text, std::ptrdiff_t from, std::int64_t left) {
  std::vector<std::int32_t> values;
  const char* next = text.data() + from;
  const ChunkScan scan =
      take(next, left, [&values](std::int32_t value) { values.push_back(value); });
  return {scan, values, next - text.data(), left};
}

// The chunk path as the items' scan would read the same bytes: item by item with the word path,
// within the chunk's whitespace, digits and signs that stand before a digit; anything else there
// makes the chunk not plain.
Taken expected(const std::string& text, std::ptrdiff_t from, std::int64_t left) {
  const auto plain = [&](std::ptrdiff_t at) {
    const char c = text[static_cast<std::size_t>(at)];
    if (c == '-' || c == '+')
      return isDigit(static_cast<unsigned char>(text[static_cast<std::size_t>(at) + 1]));
    return isDigit(static_cast<unsigned char>(c)) || isSpace(static_cast<unsigned char>(c));
  };
  for (std::ptrdiff_t at = from; at < from + kChunkBytes; ++at) {
    if (!plain(at)) return {ChunkScan::kNotPlain, {}, from, left};
  }
  Taken taken{ChunkScan::kTaken, {}, from, left};
  std::ptrdiff_t at = from;
  for (;;) {
    while (isSpace(static_cast<unsigned char>(text[static_cast<std::size_t>(at)]))) ++at;
    const bool sign =
        text[static_cast<std::size_t>(at)] == '-' || text[static_cast<std::size_t>(at)] == '+';
    if (at + (sign ? 1 : 0) >= from + kChunkBytes) break;  // no item's digits start in the chunk
    const char* item = text.data() + at;
    std::int32_t value = 0;
    if (!takeWordInteger(item, value)) {
      taken.scan = ChunkScan::kStopped;
      taken.next = at;
      return taken;
    }
    taken.values.push_back(value);
    at = item - text.data();
    taken.next = at;
    if (--taken.left == 0) return taken;
  }
  if (taken.values.empty()) taken.next = from + kChunkBytes - 1;
  return taken;
}

// Texts of plain items with now and then one that is not plain, or is too long for the word path.
std::string randomText(std::mt19937& random) {
  const std::vector<std::string> items = {
      "0",          "7",          "-7",          "+3",
      "42",         "-123",       "12345678",    "123456789",
      "-12345678",  "1234567890", "2147483647",  "-2147483648",
      "0000000001", "2147483648", "-2147483649", "00000000000012",
      "9999999999", "-",          "+",           "x",
      "\xb5",       "3-4",        "--5"};
  const std::vector<std::string> gaps = {" ",
                                         " ",
                                         "\n",
                                         "\t",
                                         "\r\n",
                                         "\v\f",
                                         "",
                                         "                "
                                         "                                                      "};
  const auto pick = [&random](const std::vector<std::string>& from, std::size_t common) {
    const std::size_t limit =
        std::uniform_int_distribution<int>(0, 20)(random) == 0 ? from.size() : common;
    return from[std::uniform_int_distribution<std::size_t>(0, limit - 1)(random)];
  };
  std::string text = " ";
  while (text.size() < 400) text += pick(items, 13) + pick(gaps, 5);
  return text + std::string(kChunkMargin, ' ');
}

TEST(ChunkIntegers, TakeWhatTheWordPathTakesItemByItem) {
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    const std::string text = randomText(random);
    for (std::ptrdiff_t from = 0; from + kChunkMargin < static_cast<std::ptrdiff_t>(text.size());
         ++from) {
      // The chunk path starts only where an item ended.
      if (isDigit(static_cast<unsigned char>(text[static_cast<std::size_t>(from)]))) continue;
      for (const std::int64_t left : {std::int64_t{1}, std::int64_t{3}, std::int64_t{1000}}) {
        SCOPED_TRACE(::testing::Message() << "from " << from << ", left " << left << ": " << text);
        const Taken want = expected(text, from, left);
        const auto portable = [](const char*& next, std::int64_t& l, const auto& sink) {
          return takeChunkIntegers(next, l, sink);
        };
        ASSERT_EQ(takeWith(portable, text, from, left), want);
#ifdef CATORDER_WIDE_CHUNKS
        if (avx2Supported()) {
          const auto wide = [](const char*& next, std::int64_t& l, const auto& sink) {
            return takeChunkIntegersWide(next, l, sink);
          };
          ASSERT_EQ(takeWith(wide, text, from, left), want);
        }
#endif
      }
    }
  }
}

// A run stops at the first byte that is no digit, whatever lies after it: the bytes just
// below '0' and above '9', bytes with the top bit set, and NUL; 32 digits fill the look.
TEST(DigitRun, CountsTheLeadingDigits) {
  for (const char stop : {'/', ':', ' ', '-', '\0', '\x80', '\xb0', '\xff'}) {
    for (std::size_t digits = 0; digits <= kDigitRunBytes; ++digits) {
      std::string bytes;
      for (std::size_t i = 0; i < digits; ++i) bytes += static_cast<char>('0' + (i * 7 + 3) % 10);
      bytes += stop;
      bytes += std::string(2 * kDigitRunBytes, '5');
      EXPECT_EQ(digitRun(bytes.data()), static_cast<int>(digits))
          << digits << " digits, then byte " << static_cast<int>(stop);
    }
  }
}

}  // namespace
}  // namespace catorder
