#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/order/long_order.h"
#include "core/order/written_order.h"
#include "core/sort/long_key_sort.h"
#include "core/threads/crew.h"
#include "paircat/long_exchange_sort.h"
#include "tests/support/long_arrangement.h"

namespace catorder {
namespace {

using testing::arrangedLongByStrings;
using testing::joined;
using testing::longListOf;
using testing::textsOf;

std::string byKeySort(const std::vector<std::string>& items) {
  LongList list = longListOf(items);
  longKeySort(list);
  return joined(textsOf(list));
}

std::string byExchangeSort(const std::vector<std::string>& items) {
  LongList list = longListOf(items);
  longExchangeSort(list);
  return joined(textsOf(list));
}

struct ArrangeCase {
  std::vector<std::string> items;
  std::string text;
};

TEST(LongSorts, ArrangeTheTable) {
  const std::string big(30, '9');
  const ArrangeCase cases[] = {
      {{}, ""},
      {{"7"}, "7"},
      {{"3", "30", "34", "5", "9"}, "9534330"},
      {{"10", "2"}, "210"},
      {{"0", "0"}, "00"},
      {{"-3", "-5", "0", "-1", "2"}, "20-1-3-5"},
      {{"007", "-0", "+5"}, "750"},
      {{"3", "18446744073709551616", "9", "-99999999999999999999"},
       "9318446744073709551616-99999999999999999999"},
      {{"12", "1212", "121212121212121212121212", "121", "1213"},
       "1213"
       "12"
       "1212"
       "121212121212121212121212"
       "121"},
      {{"1", "1111111111111111112", "1111111111111111110"},
       "1111111111111111112"
       "1"
       "1111111111111111110"},
      {{"-" + big, "-1" + big, "-1", "-" + big + "8"}, "-1-" + big + "-1" + big + "-" + big + "8"},
  };
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(joined(c.items));
    EXPECT_EQ(arrangedLongByStrings(textsOf(longListOf(c.items))), c.text);
    EXPECT_EQ(byKeySort(c.items), c.text);
    EXPECT_EQ(byExchangeSort(c.items), c.text);
  }
}

// Values built from a few stems repeated, with tails, leading zeros and signs: many share long
// prefixes or are equivalent (12, 1212, ...), so keys tie and the full rule decides.
std::vector<std::string> randomItems(std::mt19937& random, std::size_t count) {
  const std::vector<std::string> stems = {"12", "121", "9", "98", "5", "0", "1", "10", "3", "34"};
  std::uniform_int_distribution<std::size_t> stem(0, stems.size() - 1);
  std::uniform_int_distribution<int> repeats(1, 15);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> oneIn(0, 7);
  std::vector<std::string> items;
  for (std::size_t i = 0; i < count; ++i) {
    std::string item;
    if (oneIn(random) == 0) item += "-";
    if (oneIn(random) == 0) item += "00";
    const std::string& base = stems[stem(random)];
    for (int r = repeats(random); r > 0; --r) item += base;
    if (oneIn(random) < 3) item += static_cast<char>('0' + digit(random));
    items.push_back(item);
  }
  return items;
}

TEST(LongSorts, AgreeWithThePlainReferenceOnRandomLists) {
  std::mt19937 random(17);
  for (const std::size_t size : {2UL, 3UL, 5UL, 10UL, 50UL, 300UL, 1000UL}) {
    for (int round = 0; round < 20; ++round) {
      const std::vector<std::string> items = randomItems(random, size);
      SCOPED_TRACE(joined(items));
      const std::string expected = arrangedLongByStrings(textsOf(longListOf(items)));
      ASSERT_EQ(byKeySort(items), expected);
      ASSERT_EQ(byExchangeSort(items), expected);
    }
  }
}

TEST(LongSorts, AgreeWithThePlainReferenceInTheReverseOrder) {
  setDirection(Direction::kSmallestFirst);
  std::mt19937 random(23);
  for (const std::size_t size : {2UL, 5UL, 50UL, 1000UL, 20000UL}) {
    for (int round = 0; round < 5; ++round) {
      const std::vector<std::string> items = randomItems(random, size);
      const std::string expected =
          arrangedLongByStrings(textsOf(longListOf(items)), {.reverse = true, .separator = ""});
      EXPECT_EQ(byKeySort(items), expected) << "size " << size;
      if (size <= 1000) {
        EXPECT_EQ(byExchangeSort(items), expected) << "size " << size;
      }
    }
  }
  setDirection(Direction::kLargestFirst);
}

// A list too short for a radix pass is in std::sort's order by the full rule, equivalent values
// (9 and 99, 12 and 1212) too, whose order shows with a separator: the keys alone sort it only
// where that order is the same.
TEST(LongSorts, KeySortOrdersShortListsAsStdSortDoes) {
  std::mt19937 random(31);
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    setDirection(direction);
    for (const std::size_t size : {2UL, 7UL, 16UL, 17UL, 40UL, 63UL}) {
      for (int round = 0; round < 30; ++round) {
        std::vector<std::string> items = randomItems(random, size);
        // Half the rounds without equivalent values, which the keys alone sort.
        if (round % 2 == 1) {
          for (std::string& item : items) item += std::to_string(random() % 100000);
        }
        LongList byKey = longListOf(items);
        longKeySort(byKey);
        LongList byStdSort = longListOf(items);
        const LongLess less(byStdSort);
        std::sort(
            byStdSort.values().begin(), byStdSort.values().end(),
            [&](const LongValue& a, const LongValue& b) { return writtenBefore(less, a, b); });
        ASSERT_EQ(textsOf(byKey), textsOf(byStdSort)) << joined(items);
      }
    }
  }
  setDirection(Direction::kLargestFirst);
}

TEST(LongSorts, KeySortHandlesManyValues) {
  std::mt19937 random(19);
  const std::vector<std::string> items = randomItems(random, 100000);
  EXPECT_EQ(byKeySort(items), arrangedLongByStrings(textsOf(longListOf(items))));
}

// The crew's sort leaves the very order of one thread's, equivalent values too (12 before or after
// 1212 shows with a separator), in both directions: values with many ties, and values of 1 to 40
// digits, enough for top buckets that get a pass of their own.
TEST(LongSorts, KeySortOnThreadsKeepsOneThreadsOrder) {
  std::mt19937 random(29);
  std::vector<std::string> uniform;
  for (int i = 0; i < 60000; ++i) {
    std::string item = random() % 10 == 0 ? "-" : "";
    for (std::size_t d = 1 + random() % 40; d > 0; --d)
      item += static_cast<char>('0' + random() % 10);
    uniform.push_back(item);
  }
  for (const Direction direction : {Direction::kLargestFirst, Direction::kSmallestFirst}) {
    setDirection(direction);
    for (const std::vector<std::string>& items : {randomItems(random, 30000), uniform}) {
      LongList one = longListOf(items);
      longKeySort(one);
      for (const int threads : {2, 7}) {
        LongList many = longListOf(items);
        Crew crew(threads);
        longKeySort(many, crew);
        ASSERT_EQ(textsOf(many), textsOf(one)) << threads << " threads";
      }
    }
  }
  setDirection(Direction::kLargestFirst);
}

}  // namespace
}  // namespace catorder
