/*
 * Unit tests for the path-name helpers. StripUnsafePrefix turns an archived name into a relative
 * name under Windows or POSIX rules. Every table case is checked in narrow form, then converted to
 * wide, stripped and converted back, so both forms must agree. Further tests cover splitting names
 * into folder, name and extension, case folding, version suffixes, checking and repairing local
 * names, and telling whether a script path stays inside its folder.
 */
#include "support/path_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/text_encoding.h"

namespace vnk {
namespace {

// The tables below hold the Windows rules, which the module follows on
// every system; the POSIX differences have a table of their own.
std::string Strip(const char* path, NameRules rules = NameRules::Windows) {
  // The result is read up to its terminator, so a refused name comes back as "".
  char out[kNameBufferSize];
  StripUnsafePrefix(path, out, rules);
  return out;
}

std::u16string Strip(const WideChar* path, NameRules rules = NameRules::Windows) {
  WideChar out[kNameBufferSize];
  StripUnsafePrefix(path, out, rules);
  return out;
}

// Drive letters, UNC prefixes, leading separators and every ".." component are cut, together with
// everything in front of them. "a\\..\\..\\b" keeps only "b", and "/" counts as a separator that
// comes out as "\\".
TEST(StripUnsafePrefix, ParentFolderAndPrefixCutsGiveTheSameInNarrowAndWideForm) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"..\\..\\Windows\\x.dll", "Windows\\x.dll"},
      {"C:\\dir\\x", "dir\\x"},
      {"\\\\server\\share\\dir\\x", "dir\\x"},
      {"a\\..\\..\\b", "b"},
      {".\\x", "x"},
      {".profile", ".profile"},
      {"dir\\.profile", "dir\\.profile"},
      {"..", ""},
      {"plain\\name.txt", "plain\\name.txt"},
      {"C:x", "x"},
      {"C:C:\\x", "x"},
      {"\\x", "x"},
      {"\\\\\\x", "x"},
      {"a/../b", "b"},
      {"/etc/passwd", "etc\\passwd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Strip(c.path), c.expected) << c.path;
    // The wide form gives the same.
    WideChar wide[kNameBufferSize];
    ASSERT_TRUE(AnsiToWide(c.path, wide, kNameBufferSize));
    char back[kNameBufferSize];
    ASSERT_TRUE(WideToAnsi(Strip(wide).c_str(), back, sizeof back));
    EXPECT_STREQ(back, c.expected) << c.path;
  }
}

// Any component made only of dots and spaces cuts the name before it, but a single "." is dropped
// alone. Colons become "_". A reserved device name, in any letter case and with or without an
// extension or trailing spaces, gets a "_" in front. Longer names such as COM10, CONSOLE or NULL
// do not.
TEST(StripUnsafePrefix, ClosingRules) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      // Parent components that the parent-folder and prefix cuts let through.
      {"dir\\..", ""},
      {"a\\b\\..\\..", ""},
      {"a\\b\\..", ""},
      {"a\\...\\b", "b"},
      {"a\\. .\\b", "b"},
      {".. \\x", "x"},
      {"a\\.\\b", "a\\b"},
      {"a\\ \\b", "a\\b"},
      {"a\\\\b\\", "a\\b"},
      // Colons: no drive, no stream.
      {"x\\C:\\y", "x\\C_\\y"},
      {"file.txt:stream", "file.txt_stream"},
      {"a::$DATA", "_$DATA"},
      {"name:", "name_"},
      // Device names.
      {"CON", "_CON"},
      {"dir\\nul.txt", "dir\\_nul.txt"},
      {"Com1", "_Com1"},
      {"lpt9.tar.gz", "_lpt9.tar.gz"},
      {"COM0", "_COM0"},
      {"aux \\x", "_aux \\x"},
      {"CONIN$", "_CONIN$"},
      {"conout$.log", "_conout$.log"},
      {"CON .txt", "_CON .txt"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"NULL.txt", "NULL.txt"},
      {"xcon", "xcon"},
      // Mixed separators and network prefixes.
      {"\\/server\\share\\x", "server\\share\\x"},
      {"//server/share/x", "server\\share\\x"},
      {"\\\\?\\C:\\x", "x"},
      {"\\\\.\\PhysicalDrive0", "PhysicalDrive0"},
      {"\\\\server", "server"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Strip(c.path), c.expected) << c.path;
    WideChar wide[kNameBufferSize];
    ASSERT_TRUE(AnsiToWide(c.path, wide, kNameBufferSize));
    char back[kNameBufferSize];
    ASSERT_TRUE(WideToAnsi(Strip(wide).c_str(), back, sizeof back));
    EXPECT_STREQ(back, c.expected) << "wide " << c.path;
  }
}

TEST(StripUnsafePrefix, WideFormDropsTwoDotsToo) {
  // The parent-folder and prefix cuts alone keep ".." in the wide form; here it
  // is refused like the narrow.
  WideChar out[8];
  // The return value is the length of the result: 0 means the name was refused, and the output is
  // left empty.
  EXPECT_EQ(StripUnsafePrefix(u"..", out, NameRules::Windows), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(Strip(u"x\\COM\u00B9"), u"x\\_COM\u00B9");  // superscript one
  EXPECT_EQ(Strip(u"lpt\u00B3.txt"), u"_lpt\u00B3.txt");
  EXPECT_EQ(Strip(u"\uFF0E\uFF0E\\x"), u"\uFF0E\uFF0E\\x");  // full-width dots are plain characters
}

TEST(StripUnsafePrefix, WorksInPlaceAndRefusesWhatDoesNotFit) {
  char path[kNameBufferSize] = "C:\\..\\in\\place";
  // Input and output may be the same buffer. The result "in\\place" is 8 characters long.
  EXPECT_EQ(StripUnsafePrefix(path, path, NameRules::Windows), 8u);
  EXPECT_STREQ(path, "in\\place");

  std::string longName(1020, 'n');
  std::string tooLong = "C:\\" + longName + "\\abcd";  // 1,025 characters after the drive
  char out[kNameBufferSize];
  // A result that does not fit is refused as a whole, with a length of 0 and an empty output,
  // never cut short.
  EXPECT_EQ(StripUnsafePrefix(tooLong.c_str(), out, NameRules::Windows), 0u);
  EXPECT_STREQ(out, "");
  std::string fits = "C:\\" + longName;
  EXPECT_EQ(StripUnsafePrefix(fits.c_str(), out, NameRules::Windows), 1020u);
}

// Under POSIX rules a name keeps what Windows refuses (a drive letter, a
// colon, a device name, ?*<>|"), while everything that would leave the
// destination goes exactly as under Windows rules.
TEST(StripUnsafePrefix, PosixRulesChangeOnlyWhatLeavesTheDestination) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"c:.txt", "c:.txt"},
      {"C:\\dir\\x", "C:\\dir\\x"},
      {"x\\C:\\y", "x\\C:\\y"},
      {"CON", "CON"},
      {"dir\\nul.txt", "dir\\nul.txt"},
      {"q?.txt", "q?.txt"},
      {"s*.txt", "s*.txt"},
      {"lt<.txt", "lt<.txt"},
      {"p|.txt", "p|.txt"},
      {"quo\".txt", "quo\".txt"},
      {"..\\..\\etc\\passwd", "etc\\passwd"},
      {"/etc/passwd", "etc\\passwd"},
      {"a/../../b", "b"},
      {"\\\\server\\share\\x", "x"},
      {"..", ""},
      {"a\\. .\\b", "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Strip(c.path, NameRules::Posix), c.expected) << c.path;
    WideChar wide[kNameBufferSize];
    ASSERT_TRUE(AnsiToWide(c.path, wide, kNameBufferSize));
    char back[kNameBufferSize];
    ASSERT_TRUE(WideToAnsi(Strip(wide, NameRules::Posix).c_str(), back, sizeof back));
    EXPECT_STREQ(back, c.expected) << "wide " << c.path;
  }
}

TEST(NameParts, NamePartExtensionFolderPart) {
  // NamePart returns what follows the last slash, backslash or drive colon; it is empty when the
  // path ends in a separator.
  EXPECT_STREQ(NamePart("C:name"), "name");
  EXPECT_STREQ(NamePart("a/b\\c"), "c");
  EXPECT_STREQ(NamePart("dir\\"), "");
  EXPECT_STREQ(NamePart("plain"), "plain");
  EXPECT_EQ(std::u16string(NamePart(u"C:name")), u"name");
  EXPECT_EQ(std::u16string(NamePart(u"a/b\\c")), u"c");
  // Only the name part is searched for an extension, so the dot in "dir.x" is not found. A name
  // without a dot gives nullptr, not "".
  EXPECT_STREQ(GetExtension("dir.x\\name.tar.gz"), ".gz");
  EXPECT_EQ(GetExtension("dir.x\\name"), nullptr);
  // HasExtension ignores case and checks only the last extension.
  EXPECT_TRUE(HasExtension("SETUP.EXE", "exe"));
  EXPECT_FALSE(HasExtension("setup.exe.txt", "exe"));
  EXPECT_STREQ(LastCharacter("abc"), "c");
  EXPECT_STREQ(LastCharacter(""), "");
  char folder[kNameBufferSize];
  // FolderPart keeps the trailing backslash, so the folder and the name join again without adding
  // one.
  FolderPart("a\\b\\c.txt", folder);
  EXPECT_STREQ(folder, "a\\b\\");
  FolderPart("c.txt", folder);
  EXPECT_STREQ(folder, "");
  EXPECT_TRUE(HasWildcards("a*"));
  EXPECT_TRUE(HasWildcards("plain", u"a?"));
  EXPECT_FALSE(HasWildcards("a*", u"plain"));  // a non-empty wide name decides
}

TEST(NameParts, RemoveNamePart) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\a.txt", "C:\\"}, {"dir\\a.txt", "dir"}, {"\\a", "\\"}, {"a.txt", ""},
      {"C:a", "C:"},         {"a\\b\\c", "a\\b"},  {"dir\\", "dir"},
  };
  // RemoveNamePart drops the name and the separator before it. A root separator ("C:\\", "\\") or
  // a bare drive "C:" is kept, and a trailing separator alone is removed.
  for (const Case& c : cases) {
    char path[kNameBufferSize];
    std::strcpy(path, c.path);
    RemoveNamePart(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST(NameParts, SlashesRootsDrivesVersions) {
  char path[kNameBufferSize] = "a/b/c";
  SlashesToBackslashes(path);
  EXPECT_STREQ(path, "a\\b\\c");
  char small[4];
  // "a\\b\\c" and its terminator need 6 bytes, so the 4-byte buffer stays empty rather than
  // holding a cut path.
  SlashesToBackslashes(path, small, sizeof small);
  EXPECT_STREQ(small, "");

  EXPECT_TRUE(HasDriveLetter("c:\\x"));
  EXPECT_TRUE(HasDriveLetter("Z:"));
  // Only a letter before the colon makes a drive.
  EXPECT_FALSE(HasDriveLetter("1:"));
  EXPECT_FALSE(HasDriveLetter("\\\\s"));

  char root[kNameBufferSize];
  // A drive root keeps its backslash. A UNC root is "\\\\server\\share", with a trailing backslash
  // only when the path went on past the share. A bare server or a relative path gives "".
  PathRoot("d:\\dir\\x", root);
  EXPECT_STREQ(root, "d:\\");
  PathRoot("\\\\server\\share\\dir\\x", root);
  EXPECT_STREQ(root, "\\\\server\\share\\");
  PathRoot("\\\\server\\share", root);
  EXPECT_STREQ(root, "\\\\server\\share");
  PathRoot("\\\\server", root);
  EXPECT_STREQ(root, "");
  PathRoot("relative\\x", root);
  EXPECT_STREQ(root, "");

  char name[kNameBufferSize] = "file.txt;3";
  WideChar wide[kNameBufferSize] = u"file.txt;3";
  // With true, the ";3" suffix is cut from both the narrow and the wide name, and its number is
  // returned.
  EXPECT_EQ(VersionSuffix(name, wide, true), 3u);
  EXPECT_STREQ(name, "file.txt");
  EXPECT_EQ(std::u16string(wide), u"file.txt");
  char plain[kNameBufferSize] = "file.txt";
  EXPECT_EQ(VersionSuffix(plain, nullptr, true), 0u);
  char zero[kNameBufferSize] = "f;x";
  WideChar wideOnly[kNameBufferSize] = u"f;17";
  // The 17 comes from the wide name. The narrow "f;x" has no digits after its semicolon.
  EXPECT_EQ(VersionSuffix(zero, wideOnly, false), 17u);

  // Printable ASCII, space and '~' included, passes. A tab or any non-ASCII character does not.
  EXPECT_TRUE(IsPlainAscii("Plain name ~.txt"));
  EXPECT_FALSE(IsPlainAscii("tab\there"));
  EXPECT_FALSE(IsPlainAscii(u"caf\u00E9"));
}

TEST(NameParts, CompareNoCase) {
  EXPECT_EQ(CompareNoCase("ReadMe.TXT", "readme.txt"), 0);
  EXPECT_NE(CompareNoCase("readme.txt", "readme.tx"), 0);
  // At most 6 characters are compared, so the "12" after "VnkSFX" is never looked at.
  EXPECT_EQ(CompareNoCaseN("VnkSFX12", "vnksfx", 6), 0);
  EXPECT_NE(CompareNoCaseN("Vnk", "vnksfx", 6), 0);  // the shorter string ends first
  // Latin-1 letters fold too.
  char upper[32], lower[32];
  // Both strings go through the ANSI conversion, so the comparison sees the narrow Latin-1 bytes.
  ASSERT_TRUE(WideToAnsi(u"\u00C9T\u00C9 \u00C4\u00D6\u00DC", upper, sizeof upper));
  ASSERT_TRUE(WideToAnsi(u"\u00E9t\u00E9 \u00E4\u00F6\u00FC", lower, sizeof lower));
  EXPECT_EQ(CompareNoCase(upper, lower), 0);
}

TEST(LocalNames, ValidationAndRepair) {
  struct Case {
    const char* path;
    bool valid;
    const char* repaired;
  } cases[] = {
      {"C:\\dest\\a:b", false, "C:\\dest\\a_b"},
      {"C:\\dest\\a.txt", true, "C:\\dest\\a.txt"},
      {"", false, ""},
      {"a?b*c<d>e|f\"g", false, "a_b_c_d_e_f_g"},
      {"tab\there", false, "tab_here"},
      {"C:", true, "C:"},
      {"ab:", false, "ab_"},
  };
  for (const Case& c : cases) {
    // Under Windows rules, a colon anywhere past a drive prefix, any of ?*<>|" and control
    // characters make a name invalid. Repair puts "_" in place of each one. A bare "C:" is valid,
    // and an empty name is invalid and stays empty.
    EXPECT_EQ(IsValidLocalName(c.path, NameRules::Windows), c.valid) << c.path;
    char path[kNameBufferSize];
    std::strcpy(path, c.path);
    SanitizeLocalName(path, NameRules::Windows);
    EXPECT_STREQ(path, c.repaired);
    // A POSIX system takes every one but the empty name as it stands.
    EXPECT_EQ(IsValidLocalName(c.path, NameRules::Posix), c.path[0] != 0) << c.path;
    std::strcpy(path, c.path);
    SanitizeLocalName(path, NameRules::Posix);
    EXPECT_STREQ(path, c.path);
  }
}

// Delete masks and Shortcut subfolders of a script stay inside their folder.
TEST(PathNames, PathsThatLeaveTheFolderAreTold) {
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {
      {"*.tmp", true},         {"old", true},          {"sub\\*.log", true},    {"sub/x", true},
      {".\\x", true},          {"..x", true},          {"x..", true},           {"a\\..b\\c", true},
      {"..\\x", false},        {"../x", false},        {"sub\\..\\..\\x", false}, {"sub\\..", false},
      {"..", false},           {". .\\x", false},      {"...\\x", false},       {"\\Windows\\x", false},
      {"/etc/passwd", false},  {"C:\\x", false},       {"C:x", false},          {"\\\\server\\share\\x", false},
  };
  // A path stays inside unless it has a ".." component, a component of dots and spaces, a leading
  // separator, a drive (even "C:x") or a UNC prefix. Names that only contain two dots, such as
  // "..x" or "a\\..b", are ordinary.
  for (const Case& c : cases) EXPECT_EQ(IsPathInsideFolder(c.path), c.inside) << c.path;
}

}  // namespace
}  // namespace vnk
