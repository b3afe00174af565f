// The replacement texts as the module finds and reads them: the block's
// search in the executable, its decoding, the lookup by key, the string
// loader and the layout direction. Files are built byte by byte (and once
// with the writer's own block builder, so that both ends agree on keys).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/text_overrides.h"
#include "pack/text_overrides_writer.h"
#include "platform/platform.h"
#include "support/message_text.h"
#include "test_folder.h"

namespace vnk {
namespace {

using testing::TestFolder;

std::string Key(char kind, const std::string& context, const std::string& source) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", pack::TextOverrideKey({kind, context, source, ""}));
  return text;
}

std::string Entry(char kind, const std::string& context, const std::string& source, const std::string& stored) {
  return Key(kind, context, source) + "=\"" + stored + "\"\r\n";
}

const std::string kBlockStart = "***messages***\r\n";
const std::string kArchiveStart = std::string("Vnk!\x1A\x07\x00", 7);

class TextOverridesTest : public ::testing::Test {
 protected:
  void Unload() { overrides_ = std::make_unique<TextOverrides>(); }

  // Writes `bytes` as the module and loads its texts.
  void Load(const std::string& bytes) {
    Unload();
    TestFolder::Write(folder_ / "setup.exe", bytes);
    LoadTextOverrides(*overrides_, (folder_ / "setup.exe").c_str());
  }

  std::string Translate(char kind, const char* context, const char* source) const {
    char text[256];
    TranslateText(*overrides_, kind, context, source, text, sizeof text);
    return text;
  }

  // A message as the module shows it: the built-in text, replaced.
  std::string Message(unsigned id) const { return Translate('s', nullptr, BuiltInText(id)); }

  TestFolder folder_;
  std::unique_ptr<TextOverrides> overrides_ = std::make_unique<TextOverrides>();
};

TEST_F(TextOverridesTest, BlockAfterTheModuleTranslatesMessagesAndDialogs) {
  Load(std::string(5000, 'M') + kBlockStart + Entry('s', "", "Extracting %s", "Entpacke %s") +
       Entry('$', "STARTDLG", "Install", "Installieren") + std::string(1, '\0') + kArchiveStart);
  EXPECT_EQ(Translate('s', nullptr, "Extracting %s"), "Entpacke %s");
  EXPECT_EQ(Translate('$', "STARTDLG", "Install"), "Installieren");
  EXPECT_EQ(Translate('$', "LICENSEDLG", "Install"), "Install");  // the context is part of the key
  EXPECT_EQ(Translate('s', nullptr, "Skipping %s"), "Skipping %s");
  EXPECT_EQ(Message(kTextExtractingFile), "Entpacke %s");
  EXPECT_FALSE(overrides_->rightToLeft);
}

TEST_F(TextOverridesTest, TheWritersBlockReadsBack) {
  std::vector<pack::TextOverride> entries = {
      {'s', "", "Close", "Schlie\xdf" "en"},
      {'s', "", "Error", "Fehler \"x\"\r\nmehr\t\\"},
      {'$', "STARTDLG", "", "120*110"},
  };
  pack::Bytes block;
  std::string error;
  ASSERT_TRUE(pack::BuildOverridesBlock(entries, block, error)) << error;
  Load(std::string(100, 'M') + std::string(block.begin(), block.end()) + kArchiveStart);
  EXPECT_EQ(Translate('s', nullptr, "Close"), "Schlie\xdf" "en");
  EXPECT_EQ(Translate('s', nullptr, "Error"), "Fehler \"x\"\r\nmehr\t\\");
  EXPECT_EQ(Translate('$', "STARTDLG", ""), "120*110");
}

TEST_F(TextOverridesTest, StoredValuesAndTheirLineBreaks) {
  struct Case {
    std::string stored;    // between the key's "=" and the line end
    std::string replaced;  // what the lookup yields
  } cases[] = {
      {"\"one\\ntwo\"", "one\ntwo"},
      {"\"tab\\there\"", "tab\there"},
      {"\"back\\\\slash\"", "back\\slash"},
      {"\"q\\\"uote\"", "q\"uote"},
      {"\"keep\\x\"", "keep\\x"},                  // an unknown escape stays
      {"\"cut\" off\rhere\"", "cut"},             // a raw break ends the entry at its last quote
      {"\"no\rquote\"", std::string("no\x0C")},     // no quote before the break: the separator stays
      {"\"inner \"quote\" end\"", "inner \"quote\" end"},
  };
  for (const Case& c : cases) {
    Load(kBlockStart + Key('s', "", "Close") + "=" + c.stored + "\r\n" + std::string(1, '\0'));
    EXPECT_EQ(Translate('s', nullptr, "Close"), c.replaced) << c.stored;
  }
}

TEST_F(TextOverridesTest, LongValuesAreCutToTheBuffer) {
  std::string value(600, 'x');
  Load(kBlockStart + Entry('s', "", "Close", value));
  EXPECT_EQ(Message(kTextClose).size(), 255u);
  char small[10];
  TranslateText(*overrides_, 's', nullptr, "Close", small, sizeof small);
  EXPECT_STREQ(small, "xxxxxxxxx");
}

TEST_F(TextOverridesTest, WhereTheBlockIsFound) {
  const std::string block = kBlockStart + Entry('s', "", "Close", "Zu");
  struct Case {
    const char* what;
    std::string file;
    bool found;
  } cases[] = {
      {"at the start", block, true},
      {"across a chunk border", std::string(8192 - 5, 'M') + block, true},
      {"at the last position tested", std::string(64 * (8192 - 16), 'M') + block, true},
      {"one byte further", std::string(64 * (8192 - 16) + 1, 'M') + block, false},
      {"after the archive marker", std::string(100, 'M') + kArchiveStart + block, false},
      {"two stars only", "**messages**\r\n" + Entry('s', "", "Close", "Zu"), false},
      {"no marker", std::string(100, 'M'), false},
  };
  for (const Case& c : cases) {
    Load(c.file);
    EXPECT_EQ(Translate('s', nullptr, "Close"), c.found ? "Zu" : "Close") << c.what;
  }
}

TEST_F(TextOverridesTest, TheBlockEndsAtItsZeroByteOrAfter65536Bytes) {
  Load(kBlockStart + Entry('s', "", "Close", "Zu") + std::string(1, '\0') + Entry('s', "", "Error", "Fehler"));
  EXPECT_EQ(Translate('s', nullptr, "Error"), "Error");
  std::string filler = kBlockStart + std::string(65536 - kBlockStart.size() - 2, ' ') + "\r\n";
  Load(filler + Entry('s', "", "Error", "Fehler"));
  EXPECT_EQ(Translate('s', nullptr, "Error"), "Error");
  EXPECT_EQ(overrides_->length, 65536);
}

TEST_F(TextOverridesTest, MissingFilesAndBareNames) {
  LoadTextOverrides(*overrides_, (folder_ / "missing.exe").c_str());
  EXPECT_EQ(overrides_->text, nullptr);
  EXPECT_EQ(Translate('s', nullptr, "Close"), "Close");
  // A bare name is looked for beside the running program, where there is none.
  LoadTextOverrides(*overrides_, "vnk-no-such-module.exe");
  EXPECT_EQ(overrides_->text, nullptr);
}

TEST_F(TextOverridesTest, RightToLeftFromTheLtrEntry) {
  Load(kBlockStart + Entry('$', "LTR", "LTR", "RTL"));
  EXPECT_TRUE(overrides_->rightToLeft);
  Load(kBlockStart + Entry('$', "LTR", "LTR", "LTR"));
  EXPECT_FALSE(overrides_->rightToLeft);
}

TEST(OverridesDecoding, EscapesAndSeparators) {
  char block[] = "a\r\n\\\"b\\n\\\\\\q\n";
  size_t length = DecodeOverridesBlock(block);
  EXPECT_EQ(std::string(block, length), "a\x0C\x0C\"b\n\\\\q\x0C");
}

}  // namespace
}  // namespace vnk
