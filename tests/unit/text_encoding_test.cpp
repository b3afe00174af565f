#include "support/text_encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vnk {
namespace {

std::u16string Wide(const WideChar* text) { return std::u16string(text); }

TEST(Utf8ToWide, DecodingTable) {
  struct Case {
    const char* source;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {"\x41\xC3\xA9", 16, u"A\u00E9"},
      {"\xF0\x9F\x98\x80", 16, u"\xD83D\xDE00"},                // U+1F600 as a surrogate pair
      {"\xE2\x82\xAC", 16, u"\u20AC"},                          // three bytes
      {"\xF4\x8F\xBF\xBF", 16, u"\xDBFF\xDFFF"},                // U+10FFFF, the last code point
      {"ab\xF4\x90\x80\x80z", 16, u"ab"},                       // above U+10FFFF: ends there
      {"\x80xyz", 16, u""},                                     // a stray continuation byte first
      {"\x58\xC3\x41", 16, u"X"},                               // a missing continuation byte
      {"a\xF8\x88\x80\x80\x80", 16, u"a"},                      // 0xF8 is no lead byte
      {"a\xFF", 16, u"a"},
      {"\xC0\xAF", 16, u"/"},                                   // overlong forms give their bits
      {"\xED\xA0\x80", 16, u"\xD800"},                          // an encoded surrogate gives its bits
      {"\xE2\x82", 16, u""},                                    // cut at the end of the text
      {"ab", 2, u"a"},                                          // capacity 2 holds one unit
      {"\xF0\x9F\x98\x80", 2, u""},                             // a pair does not fit in one unit
      {"a\xF0\x9F\x98\x80", 3, u"a"},                           // nor in the one left after a
      {"a\xF0\x9F\x98\x80", 4, u"a\xD83D\xDE00"},
      {"", 1, u""},
  };
  for (const Case& c : cases) {
    WideChar out[16];
    std::fill(std::begin(out), std::end(out), WideChar(0x7777));
    size_t units = Utf8ToWide(c.source, out, c.capacity);
    EXPECT_EQ(Wide(out), c.expected) << "source " << ::testing::PrintToString(std::string(c.source));
    EXPECT_EQ(units, c.expected.size());
    EXPECT_LT(units, c.capacity);
  }
}

TEST(Utf8ToWide, ZeroCapacityWritesNothing) {
  WideChar out[2] = {0x7777, 0x7777};
  EXPECT_EQ(Utf8ToWide("abc", out, 0), 0u);
  EXPECT_EQ(out[0], 0x7777);
}

TEST(StoredUtf16, LowByteFirstStopsAfterTheZeroUnit) {
  const uint8_t stored[] = {'A', 0, 0xE9, 0, 0x3D, 0xD8, 0, 0, 'x', 0};
  WideChar wide[8];
  std::fill(std::begin(wide), std::end(wide), WideChar(0x7777));
  StoredToWide(stored, wide, 8);
  EXPECT_EQ(wide[0], u'A');
  EXPECT_EQ(wide[1], 0x00E9);
  EXPECT_EQ(wide[2], 0xD83D);
  EXPECT_EQ(wide[3], 0);
  EXPECT_EQ(wide[4], 0x7777);  // nothing after the 0 unit
  uint8_t back[10];
  std::memset(back, 0x77, sizeof back);
  WideToStored(wide, back, 8);
  EXPECT_EQ(std::memcmp(back, stored, 8), 0);
  EXPECT_EQ(back[8], 0x77);

  WideChar two[3] = {0x7777, 0x7777, 0x7777};
  StoredToWide(stored, two, 2);  // a count shorter than the text: no terminator
  EXPECT_EQ(two[1], 0x00E9);
  EXPECT_EQ(two[2], 0x7777);
}

TEST(WidePrimitives, CopyFindAppendParse) {
  WideChar buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), WideChar(0x7777));
  WideCopyN(buffer, u"abcde", 3);
  EXPECT_EQ(buffer[2], u'c');
  EXPECT_EQ(buffer[3], 0x7777);  // n = 3 copies three units and no terminator
  WideCopyN(buffer, u"ab", 5);
  EXPECT_EQ(Wide(buffer), u"ab");
  WideCopy(buffer, u"dir");
  WideAppend(buffer, u"\\a;12");
  EXPECT_EQ(Wide(buffer), u"dir\\a;12");
  EXPECT_EQ(WideLength(buffer), 8u);
  EXPECT_EQ(WideFindChar(buffer, u'\\') - buffer, 3);
  EXPECT_EQ(WideFindLastChar(u"a\\b\\c", u'\\') - u"a\\b\\c", 3);
  EXPECT_EQ(WideFindChar(buffer, u'z'), nullptr);
  EXPECT_EQ(WideFindAny(u"name?.txt", u"*?") - u"name?.txt", 4);
  EXPECT_EQ(WideFindAny(u"name", u"*?"), nullptr);
  EXPECT_EQ(WideParseDecimal(WideFindChar(buffer, u';') + 1), 12u);
  EXPECT_EQ(WideParseDecimal(u"x1"), 0u);
}

// A double-byte code page (Shift-JIS lead bytes) put in place for one test.
class DoubleByteTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gDbcsTable;
    for (int b = 0; b < 256; b++) {
      gDbcsTable.charLength[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    }
    gDbcsTable.multiByte = true;
    gDbcsTable.utf8 = false;
  }
  void TearDown() override { gDbcsTable = saved_; }
  DbcsTable saved_;
};

TEST_F(DoubleByteTable, TrailBytesThatLookLikeBackslashesAreNotFound) {
  // 0x95 0x5C is one character whose second byte is the backslash's value.
  const char text[] = "dir\\\x95\x5Cname\x95\x5C";
  EXPECT_EQ(FindLastChar(text, '\\') - text, 3);
  EXPECT_EQ(FindChar(text + 4, '\\'), nullptr);
  EXPECT_EQ(NextChar(text + 4) - text, 6);
  size_t length;
  EXPECT_EQ(CharValue(text + 4, &length), 0x955Cu);
  EXPECT_EQ(length, 2u);
}

TEST_F(DoubleByteTable, ALeadByteBeforeTheTerminatorCountsAlone) {
  const char text[] = "ab\x95";
  const char* p = text;
  int steps = 0;
  while (*p) p = NextChar(p), steps++;
  EXPECT_EQ(p, text + 3);  // the walk stops at the terminator, not beyond
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(NextChar(p), p);
}

TEST_F(DoubleByteTable, SingleByteTablesIgnoreLeadBytes) {
  gDbcsTable.multiByte = false;
  const char text[] = "\x95\x5C";
  EXPECT_EQ(FindChar(text, '\\') - text, 1);
}

TEST(AnsiAndWide, RoundTripsAndFailures) {
  WideChar wide[32];
  char narrow[32];
  ASSERT_TRUE(AnsiToWide("plain name.txt", wide, 32));
  EXPECT_EQ(Wide(wide), u"plain name.txt");
  ASSERT_TRUE(WideToAnsi(u"caf\u00E9", narrow, sizeof narrow));
  ASSERT_TRUE(AnsiToWide(narrow, wide, 32));
  EXPECT_EQ(Wide(wide), u"caf\u00E9");
  EXPECT_FALSE(AnsiToWide("too long for four", wide, 4));
  EXPECT_EQ(wide[0], 0);
  EXPECT_FALSE(WideToAnsi(u"too long for four", narrow, 4));
  EXPECT_EQ(narrow[0], 0);
}

TEST(AnsiAndWide, LookAlikesAreNeverMadeSeparators) {
  // Full-width solidus and reverse solidus, division slash, fraction slash:
  // no best fit may turn them into path separators or dots.
  const WideChar* lookAlikes[] = {u"a\uFF0F\uFF0E\uFF0E\uFF0Fb", u"a\uFF3C\uFF0E\uFF0E\uFF3Cb", u"a\u2215b", u"a\u2044b",
                                  u"\uFF0E\uFF0E"};
  for (const WideChar* text : lookAlikes) {
    char narrow[64];
    ASSERT_TRUE(WideToAnsi(text, narrow, sizeof narrow));
    EXPECT_EQ(std::strpbrk(narrow, "/\\"), nullptr) << narrow;
    EXPECT_EQ(std::strstr(narrow, ".."), nullptr) << narrow;
  }
}

TEST(OemCodePage, Cp437IsReadAndWritten) {
  // OEM 0x82 is e acute, 0x90 E acute, 0x9C the pound sign, 0xE1 sharp s.
  const char oem[] = "\x82t\x90 \x9C\xE1";
  char ansi[64];
  OemToAnsi(oem, ansi, sizeof ansi);
  WideChar wide[32];
  ASSERT_TRUE(AnsiToWide(ansi, wide, 32));
  EXPECT_EQ(Wide(wide), u"\u00E9t\u00C9 \u00A3\u00DF");
  char back[64];
  AnsiToOem(ansi, back, sizeof back);
  EXPECT_STREQ(back, oem);

  char inPlace[64] = "\x82t\x90";
  OemToAnsi(inPlace, inPlace, sizeof inPlace);
  ASSERT_TRUE(AnsiToWide(inPlace, wide, 32));
  EXPECT_EQ(Wide(wide), u"\u00E9t\u00C9");
}

TEST(OemCodePage, UpperCase) {
  EXPECT_EQ(OemUpper('a'), 'A');
  EXPECT_EQ(OemUpper('Z'), 'Z');
  EXPECT_EQ(OemUpper('1'), '1');
  EXPECT_EQ(OemUpper(0x82), 0x90);  // e acute
  EXPECT_EQ(OemUpper(0x84), 0x8E);  // a diaeresis
}

}  // namespace
}  // namespace vnk
