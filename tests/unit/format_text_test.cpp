#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/format_text.h"

namespace vnk {
namespace {

std::string Format(const char* format) {
  char out[64];
  FormatText(out, sizeof out, format);
  return out;
}

template <typename... Args>
std::string Format(const char* format, const Args&... args) {
  char out[64];
  FormatText(out, sizeof out, format, args...);
  return out;
}

TEST(FormatText, Placeholders) {
  EXPECT_EQ(Format("Extracting %s", "a.txt"), "Extracting a.txt");
  EXPECT_EQ(Format("%d files, %u bytes", -3, 17u), "-3 files, 17 bytes");
  EXPECT_EQ(Format("%08x|%X", 0xBEEFu, 255u), "0000beef|FF");
  EXPECT_EQ(Format("[%5d][%-5d][%05d]", 42, 42, -42), "[   42][42   ][-0042]");
  EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(Format("100%% done"), "100% done");
  EXPECT_EQ(Format("%ld and %hs", 7L, "x"), "7 and x");
  EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
}

// Replacement texts are outside input: they must not be able to read
// arguments that were not passed, nor change what an argument is.
TEST(FormatText, HostileFormatsReadOnlyWhatWasPassed) {
  EXPECT_EQ(Format("%s %s %s", "one"), "one  ");
  EXPECT_EQ(Format("%n%p%q", "x"), "%n%p%q");
  EXPECT_EQ(Format("%d", "name"), "name");
  EXPECT_EQ(Format("%s", 12), "12");
  EXPECT_EQ(Format("trailing %"), "trailing ");
  EXPECT_EQ(Format("%99999999999d", 1).size(), 63u);
}

// Widths far beyond any line stop at their cap of 1,024 as their digits are
// read, so that no count of digits overflows (a wrapped width turns
// negative, and the padding vanishes).
TEST(FormatText, HugeWidthsStopAtTheirCap) {
  for (const char* format : {"%-2147483648s|", "%2147483648s|", "%-99999999999999999999s|"}) {
    char out[2048];
    FormatText(out, sizeof out, format, "x");
    EXPECT_EQ(std::strlen(out), 1025u) << format;  // "x" padded to 1,024, then "|"
  }
}

TEST(FormatText, ArgumentsAreNeverFormats) {
  EXPECT_EQ(Format("Extracting %s", "100%s%d.txt"), "Extracting 100%s%d.txt");
}

TEST(FormatText, OutputIsCutToTheBufferAndTerminated) {
  char out[8];
  EXPECT_EQ(FormatText(out, sizeof out, "%s", "abcdefghijk"), 7u);
  EXPECT_STREQ(out, "abcdefg");
}

TEST(FormatText, WideTextShowsAsciiAndMarksTheRest) {
  const WideChar name[] = {u'a', u'\u00e9', u'b', 0};
  EXPECT_EQ(Format("%s", name), "a?b");
}

}  // namespace
}  // namespace vnk
