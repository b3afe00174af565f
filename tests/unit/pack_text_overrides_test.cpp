// The replacement-texts block: keys, escapes, layout, and the texts file.
// Each written block is read back the way the module's loader reads it:
// escapes decoded, raw line breaks turned into separators, the value cut at
// its last double quote.
#include <gtest/gtest.h>

#include "pack/text_overrides_writer.h"

namespace vnk::pack {
namespace {

// The loader's decoding, then the lookup of one key; "" when absent.
std::string LookUp(const Bytes& block, const std::string& key) {
  // Decodes the block only up to its first zero byte, the terminator that BuildOverridesBlock
  // appends, so nothing after it is searched.
  std::string text;
  for (size_t i = 0; i < block.size() && block[i] != 0; i++) {
    char c = static_cast<char>(block[i]);
    // A backslash followed by one of the five letters becomes the byte at the same position in
    // `bytes`, and the letter is skipped; for example "\\t" becomes a tab. A backslash before any
    // other byte, or at the very end, is kept as it is.
    if (c == '\\' && i + 1 < block.size()) {
      const std::string letters = "\\\"rnt", bytes = "\\\"\r\n\t";
      size_t escape = letters.find(static_cast<char>(block[i + 1]));
      if (escape != std::string::npos) {
        text.push_back(bytes[escape]);
        i++;
        continue;
      }
    }
    // Raw CR and LF become form feeds. A "\r\n" line end therefore gives two separators, and a key
    // is found only where it starts a line.
    text.push_back(c == '\r' || c == '\n' ? '\x0C' : c);
  }
  // The separator in front of the key keeps it from matching text inside a value. It also means no
  // key can sit on the block's first line.
  size_t at = text.find('\x0C' + key + "=\"");
  if (at == std::string::npos) return "";
  // Skips the key and its four surrounding characters (separator, '=' and '"'). For the
  // 8-character key "c2f7663d", that is 11 characters.
  std::string value = text.substr(at + key.size() + 3);
  value = value.substr(0, value.find('\x0C'));
  // Cutting at the last double quote drops the closing quote. Quotes decoded from \" inside the
  // value survive, as the second entry of BlockLayoutAndReadBack shows.
  return value.substr(0, value.rfind('"'));
}

TEST(PackTextOverrides, KeysAreTheCrcOfKindContextAndSource) {
  // Reference values: the standard CRC-32 of "sExtracting %s", "$STARTDLG"
  // and "$LTRLTR".
  EXPECT_EQ(TextOverrideKey({'s', "", "Extracting %s", ""}), 0xC2F7663Du);
  EXPECT_EQ(TextOverrideKey({'$', "STARTDLG", "", ""}), 0x3478D231u);
  // Context and source both take part in the key here, so two entries with the same source but
  // different contexts get different keys.
  EXPECT_EQ(TextOverrideKey({'$', "LTR", "LTR", ""}), 0x50A17AE8u);
}

TEST(PackTextOverrides, EscapesKeepValuesOnOneLine) {
  struct Case {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain %s", "plain %s"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"one\r\ntwo\tthree", "one\\r\\ntwo\\tthree"},
  };
  // Only backslash, double quote, CR, LF and tab become two-character escapes. "%s" and every
  // other character pass unchanged.
  for (const Case& c : cases) EXPECT_EQ(EscapeOverrideText(c.text), c.escaped) << c.text;
}

TEST(PackTextOverrides, BlockLayoutAndReadBack) {
  std::vector<TextOverride> entries = {
      {'s', "", "Extracting %s", "Entpacke %s"},
      {'s', "", "Errors\nmore", "Fehler \"x\"\nmehr\t\\"},
      {'$', "STARTDLG", "", "120*110"},
  };
  Bytes block;
  std::string error;
  ASSERT_TRUE(BuildOverridesBlock(entries, block, error)) << error;
  // The block opens with a 13-byte header line, "***messages**".
  EXPECT_EQ(std::string(block.begin(), block.begin() + 13), "***messages**");
  EXPECT_EQ(block.back(), 0);
  std::string text(block.begin(), block.end() - 1);
  // Each entry is a line of its own: a line break, the key as lowercase hex, then the quoted,
  // escaped value and "\r\n".
  EXPECT_NE(text.find("\nc2f7663d=\"Entpacke %s\"\r\n"), std::string::npos);
  for (const TextOverride& entry : entries) {
    char key[9];
    // Formats the key as eight lowercase hex digits with leading zeros. The ninth byte of `key`
    // holds the terminator.
    std::snprintf(key, sizeof key, "%08x", TextOverrideKey(entry));
    // The second replacement holds a quote, a line break, a tab and a backslash. It comes back
    // whole only if escaping and LookUp undo each other.
    EXPECT_EQ(LookUp(block, key), entry.replacement) << entry.source;
  }
}

TEST(PackTextOverrides, RefusesDeadOrOversizedEntries) {
  Bytes block;
  std::string error;
  std::vector<TextOverride> duplicate = {{'s', "", "Close", "Fermer"}, {'s', "", "Close", "Schliessen"}};
  // Both entries have the same kind and source, so they would get the same key. The block is
  // refused, not written with one value hidden.
  EXPECT_FALSE(BuildOverridesBlock(duplicate, block, error));
  EXPECT_NE(error.find("same text"), std::string::npos) << error;

  std::vector<TextOverride> large;
  // 700 replacements of 100 bytes each come to 70,000 bytes of values alone, which is past the
  // 65536 named in the error.
  for (int i = 0; i < 700; i++) large.push_back({'s', "", std::to_string(i), std::string(100, 'x')});
  EXPECT_FALSE(BuildOverridesBlock(large, block, error));
  EXPECT_NE(error.find("65536"), std::string::npos) << error;
}

TEST(PackTextOverrides, TextsFileLines) {
  std::vector<TextOverride> entries;
  std::string error;
  // Lines end in "\r\n" or "\n", and the last one may have no line end. Lines starting with '#'
  // and empty lines give no entry. Fields are separated by tabs, and a '$' kind carries its
  // context right after the '$'. In the file, escapes are written as "\\n", "\\t", "\\\"" and
  // "\\\\".
  ASSERT_TRUE(ParseTextsFile("# German\r\n"
                             "s\tExtracting %s\tEntpacke %s\r\n"
                             "\n"
                             "$STARTDLG\t\t120*110\n"
                             "s\tErrors\\nmore\tFehler\\t\\\"x\\\"\\\\",
                             entries, error))
      << error;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kind, 's');
  EXPECT_EQ(entries[0].source, "Extracting %s");
  EXPECT_EQ(entries[0].replacement, "Entpacke %s");
  EXPECT_EQ(entries[1].kind, '$');
  EXPECT_EQ(entries[1].context, "STARTDLG");
  EXPECT_EQ(entries[1].source, "");
  EXPECT_EQ(entries[2].source, "Errors\nmore");
  EXPECT_EQ(entries[2].replacement, "Fehler\t\"x\"\\");
}

TEST(PackTextOverrides, TextsFileErrorsNameTheLine) {
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"s\tonly two fields\n", "line 1: expected KIND"},
      {"# fine\nx\ta\tb\n", "line 2: unknown kind"},
      {"$\ta\tb\n", "line 1: unknown kind"},
      {"\n\ns\ta\\qb\tc\n", "line 3: unknown escape"},
      {"s\ta\tb\\\n", "line 1: unknown escape"},
  };
  for (const Case& c : cases) {
    std::vector<TextOverride> entries;
    std::string error;
    EXPECT_FALSE(ParseTextsFile(c.content, entries, error)) << c.content;
    // rfind with a start of 0 tests only whether the error starts with the expected message.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace vnk::pack
