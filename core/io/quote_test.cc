// core/io: the text in and out: input characters, readers, writers, files, descriptors, quoting.
#include "core/io/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace catorder {
namespace {

TEST(Quoted, EscapesWhatATerminalWouldInterpret) {
  EXPECT_EQ(quoteSafely("abc 1-2"), "'abc 1-2'");
  EXPECT_EQ(quoteSafely(""), "''");
  EXPECT_EQ(quoteSafely(std::string("a\0b", 3)), "'a\\x00b'");
  EXPECT_EQ(quoteSafely("\x1b]0;title\x07"), "'\\x1b]0;title\\x07'");
  EXPECT_EQ(quoteSafely("\t\n\r\x7f"), "'\\x09\\x0a\\x0d\\x7f'");
  EXPECT_EQ(quoteSafely("caf\xc3\xa9"), "'caf\\xc3\\xa9'");
  EXPECT_EQ(quoteSafely("it's a \\"), "'it\\'s a \\\\'");
}

TEST(Quoted, CutsLongTextAtTheLimit) {
  EXPECT_EQ(quoteSafely(std::string(kQuoteLimit, 'x')), "'" + std::string(kQuoteLimit, 'x') + "'");
  EXPECT_EQ(quoteSafely(std::string(kQuoteLimit + 1, 'x')),
            "'" + std::string(kQuoteLimit, 'x') + "'...");
  // The cut counts input bytes, so escapes cannot make a quote grow past 4 * kQuoteLimit.
  EXPECT_EQ(quoteSafely(std::string(1000, '\x01')).size(), 2 + 4 * kQuoteLimit + 3);
}

TEST(Quoted, NamesWholeHoweverLong) {
  const std::string name = "a very long file name with spaces, and it's more than 32 bytes";
  EXPECT_EQ(quoteWhole(name), "'a very long file name with spaces, and it\\'s more than 32 bytes'");
  EXPECT_EQ(quoteWhole(std::string(1000, '\x01')).size(), 2 + 4 * 1000u);
  // Short text is quoted as quoteSafely quotes it.
  for (const char* text : {"", "abc 1-2", "\x1b]0;title\x07", "it's a \\"})
    EXPECT_EQ(quoteWhole(text), quoteSafely(text)) << text;
}

}  // namespace
}  // namespace catorder
