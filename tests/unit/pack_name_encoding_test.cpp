// Name fields in their three forms. The encoded Unicode form is decoded by a
// decoder written here from the format's description of the reader's decoder,
// which also counts the modes it met, so the table shows that every mode of
// the format is produced somewhere.
#include <gtest/gtest.h>

#include <set>

#include "pack/name_encoding.h"

namespace vnk::pack {
namespace {

// The decoded text, plus which of the decoder's branches it took, so a test can check that each
// mode was produced.
struct Decoded {
  std::u16string wide;
  std::set<int> modes;  // 0, 1, 2, 3 (plain run) and 4 (shifted run)
};

// `field` is the whole name field; the OEM name ends at its first zero byte.
Decoded DecodeUnicodeField(const Bytes& field) {
  // The OEM name runs up to the first zero, and the encoded bytes follow it; at() throws if the
  // field holds no zero.
  size_t zero = 0;
  while (field.at(zero) != 0) zero++;
  // Runs copy OEM bytes by the position of the wide character being built, and past the field's
  // end the byte counts as zero.
  auto oemAt = [&](size_t j) -> uint8_t { return j < field.size() ? field[j] : 0; };
  const uint8_t* e = field.data() + zero + 1;
  size_t length = field.size() - zero - 1;
  Decoded out;
  // The first encoded byte is the shared high byte that mode 1 and shifted runs use.
  uint8_t high = e[0];
  size_t i = 1;
  int bitsLeft = 0;
  uint8_t flags = 0;
  // The 1024 cap ends decoding even when the run lengths would go further.
  while (i < length && out.wide.size() < 1024) {
    if (bitsLeft == 0) {
      // Each flag byte gives four two-bit modes, read from its top bits and shifted left by 2
      // after each one.
      flags = e[i++];
      bitsLeft = 8;
    }
    int mode = flags >> 6;
    if (mode == 0) {
      out.wide.push_back(e[i++]);
    } else if (mode == 1) {
      out.wide.push_back(static_cast<char16_t>(high * 256 + e[i++]));
    } else if (mode == 2) {
      // Mode 2 stores a full 16-bit unit, low byte first; a surrogate pair takes two such units.
      out.wide.push_back(static_cast<char16_t>(e[i] + e[i + 1] * 256));
      i += 2;
    } else {
      uint8_t run = e[i++];
      bool shifted = run & 0x80;
      uint8_t shift = shifted ? e[i++] : 0;
      // A run covers (run & 0x7F) + 2 units, so 2 to 129; 300 ASCII letters therefore need runs of
      // 129, 129 and 42.
      for (int n = (run & 0x7F) + 2; n > 0 && out.wide.size() < 1024; n--) {
        uint8_t o = oemAt(out.wide.size());
        // In a shifted run, the OEM byte plus the shift wraps within a byte: with high byte 0, a
        // shift of 0x67 turns OEM 0x82 into 0xE9.
        out.wide.push_back(shifted ? static_cast<char16_t>(high * 256 + static_cast<uint8_t>(o + shift)) : o);
      }
      mode = shifted ? 4 : 3;
    }
    out.modes.insert(mode);
    flags = static_cast<uint8_t>(flags << 2);
    bitsLeft -= 2;
  }
  return out;
}

std::u16string Repeat(const std::u16string& unit, size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; i++) text += unit;
  return text;
}

TEST(PackNameEncoding, EncodedUnicodeDecodesBackAndUsesEveryMode) {
  struct Case {
    const char* what;
    std::u16string name;
    std::string oem;
    std::set<int> modes;
  } cases[] = {
      {"Latin-1 letter among ASCII", u"docs\\h\u00E9llo.txt", "docs\\h\x82llo.txt", {0, 3}},
      {"Cyrillic: one high byte", u"\u043F\u0440\u0438\u0432\u0435\u0442.txt", "??????.txt", {1, 3}},
      {"mixed high bytes", u"\u043F\u20AC\u043F\u20AC", "????", {1, 2}},
      {"letters the OEM byte shifts onto", u"\u00E9\u00E9\u00E9\u00E9x", "\x82\x82\x82\x82x", {0, 4}},
      {"a long run is cut into runs of 129", Repeat(u"a", 300) + u"\u00E9", std::string(300, 'a') + "\x82", {0, 3}},
      {"surrogate pair", u"a\U0001F600b", "a??b", {0, 2}},
  };
  for (const Case& c : cases) {
    // Each case checks the OEM name, its zero terminator, and that the decoded text equals the
    // input.
    NameField field = EncodeName(c.name, NameForm::OemWithUnicode);
    EXPECT_TRUE(field.unicodeFlag) << c.what;
    std::string oem(field.bytes.begin(), field.bytes.begin() + c.oem.size());
    EXPECT_EQ(oem, c.oem) << c.what;
    EXPECT_EQ(field.bytes.at(c.oem.size()), 0) << c.what;
    Decoded decoded = DecodeUnicodeField(field.bytes);
    EXPECT_EQ(decoded.wide, c.name) << c.what;
    for (int mode : c.modes) EXPECT_TRUE(decoded.modes.count(mode)) << c.what << " mode " << mode;
  }
}

TEST(PackNameEncoding, FormsOfOneName) {
  const std::u16string name = u"caf\u00E9\\\u65E5\u672C.txt";
  NameField utf8 = EncodeName(name, NameForm::Utf8);
  EXPECT_TRUE(utf8.unicodeFlag);
  // The UTF-8 form sets the Unicode flag and stores é as two bytes and each CJK letter as three.
  EXPECT_EQ(std::string(utf8.bytes.begin(), utf8.bytes.end()), "caf\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC.txt");

  NameField oem = EncodeName(name, NameForm::Oem);
  EXPECT_FALSE(oem.unicodeFlag);
  // In the OEM form é maps to 0x82, each letter with no OEM byte becomes '?', and the Unicode flag
  // stays clear.
  EXPECT_EQ(std::string(oem.bytes.begin(), oem.bytes.end()), "caf\x82\\??.txt");

  // Plain ASCII needs no Unicode form, whatever form is asked for.
  for (NameForm form : {NameForm::Oem, NameForm::OemWithUnicode, NameForm::Utf8}) {
    NameField ascii = EncodeName(u"dir\\file.txt", form);
    EXPECT_FALSE(ascii.unicodeFlag);
    EXPECT_EQ(std::string(ascii.bytes.begin(), ascii.bytes.end()), "dir\\file.txt");
  }
}

TEST(PackNameEncoding, OemBytesOfCodePage437) {
  struct Case {
    char16_t unit;
    char oem;
  } cases[] = {{u'\u00C7', '\x80'}, {u'\u00E9', '\x82'}, {u'\u00A0', '\xFF'}, {u'\u2591', '\xB0'},
               {u'\u03B1', '\xE0'}, {u'\u0416', '?'},    {u'~', '~'}};
  // Each unit is mapped through code page 437; a letter it lacks, such as U+0416, becomes '?'.
  for (const Case& c : cases) EXPECT_EQ(OemFromUtf16(std::u16string(1, c.unit)), std::string(1, c.oem)) << c.unit;
}

TEST(PackNameEncoding, Utf8ToUtf16AcceptsOnlyWellFormedText) {
  std::u16string wide;
  EXPECT_TRUE(Utf8ToUtf16("A\xC3\xA9\xF0\x9F\x98\x80", wide));
  EXPECT_EQ(wide, u"A\u00E9\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(wide), "A\xC3\xA9\xF0\x9F\x98\x80");
  // The rejected inputs are: a cut-short sequence, a stray continuation byte, overlong forms, an
  // encoded surrogate, a value above U+10FFFF, a lead byte followed by a non-continuation byte,
  // and the byte 0xFF.
  const char* bad[] = {"\xC3", "\x80", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xC3(",
                       "\xFF"};
  for (const char* text : bad) EXPECT_FALSE(Utf8ToUtf16(text, wide)) << testing::PrintToString(text);
}

}  // namespace
}  // namespace vnk::pack
