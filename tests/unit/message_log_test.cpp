#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine_test.h"
#include "platform/platform.h"
#include "support/fake_ui.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {
namespace {

using testing::gFakeUi;

using MessageLogTest = testing::EngineTest;

TEST_F(MessageLogTest, ErrorLineWithoutFormatOnlyCounts) {
  LogErrorLine(run(), nullptr);
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(run().errorCount, 1);
}

TEST_F(MessageLogTest, EmptyTextsLogNothing) {
  LogErrorLine(run(), "");
  LogError(run(), "");
  LogError(run(), run().Text(kTextSeekError), "x");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(run().errorCount, 0);
}

TEST_F(MessageLogTest, ErrorsAfterCancelAreNeitherShownNorCounted) {
  run().cancelState = kCancelRequested;
  LogError(run(), run().Text(kTextCrcFailed), "a.txt");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(run().errorCount, 0);
  LogErrorLine(run(), "%s", "still logged");
  ASSERT_EQ(gFakeUi.lines.size(), 1u);
  EXPECT_EQ(run().errorCount, 1);
}

TEST_F(MessageLogTest, LongLinesAreCutAt1023Characters) {
  std::string name(5000, 'n');
  LogError(run(), "%s", name.c_str());
  LogInfo(run(), "%s", name.c_str());
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text.size(), 1023u);
  EXPECT_EQ(gFakeUi.lines[1].text.size(), 1023u);
}

TEST_F(MessageLogTest, NamesWithPercentSignsAreShownUnchanged) {
  EXPECT_TRUE(ReportFileProgress(run(), "50%s off %d.txt", FileAction::Extracting));
  LogInfo(run(), run().Text(kTextExtractingFrom), "vol%1.vnk");
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Extracting 50%s off %d.txt");
  EXPECT_EQ(gFakeUi.lines[1].text, "Extracting from vol%1.vnk");
}

// The per-file line and an error about the same entry name it alike: with
// "/" where that is the system's separator, as stored on Windows. Other
// arguments (here a link's target) stay as they are.
TEST_F(MessageLogTest, ArchivedNamesAreShownAlikeInEveryLine) {
  EXPECT_TRUE(ReportFileProgress(run(), "docs\\a.txt", FileAction::Extracting));
  LogError(run(), run().Text(kTextCrcFailed), ArchivedName{"docs\\a.txt"});
  LogError(run(), "%s -> %s", ArchivedName{"docs\\link"}, "..\\x");
  const std::string name = platform::WindowsNameRules() ? "docs\\a.txt" : "docs/a.txt";
  const std::string link = platform::WindowsNameRules() ? "docs\\link" : "docs/link";
  ASSERT_EQ(gFakeUi.lines.size(), 3u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Extracting " + name);
  EXPECT_EQ(gFakeUi.lines[1].text, "CRC failed in " + name);
  EXPECT_EQ(gFakeUi.lines[2].text, link + " -> ..\\x");
}

TEST_F(MessageLogTest, FileProgressPumpsAndStopsAfterCancel) {
  EXPECT_TRUE(ReportFileProgress(run(), "a.txt", FileAction::Skipping));
  EXPECT_EQ(gFakeUi.lines.back().text, "Skipping a.txt");
  EXPECT_EQ(gFakeUi.pumpedMessages, 1);
  run().cancelState = kClosing;
  EXPECT_FALSE(ReportFileProgress(run(), "b.txt", FileAction::Extracting));
}

// The front end changes the last-error value as it shows the line (the fake
// one does so on purpose); LogError gives the caller's value back.
TEST_F(MessageLogTest, LogErrorKeepsTheLastErrorValue) {
  platform::SetLastErrorValue(5);
  LogError(run(), "%s", "x");
  ASSERT_FALSE(gFakeUi.lines.empty());
  EXPECT_EQ(gFakeUi.lines.back().text, "x");
  EXPECT_EQ(platform::LastErrorValue(), 5u);
}

TEST_F(MessageLogTest, BuiltInTexts) {
  EXPECT_STREQ(run().Text(104), "The file \"%s\" header is corrupt");
  EXPECT_STREQ(run().Text(122), "");
  EXPECT_STREQ(BuiltInText(kTextClose), "Close");
}

// A front end may word the texts its own way (the module's replacement
// texts); every message the run logs goes through it.
TEST(MessageText, TheFrontEndWordsTheTexts) {
  struct Shouting final : testing::FakeUi {
    void ReplaceMessageText(char* text, size_t /*size*/) const override {
      for (char* c = text; *c; c++) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
  } frontEnd;
  FileAccess files;
  vnk::Run run(frontEnd, files);
  EXPECT_STREQ(run.Text(kTextClose), "CLOSE");
  EXPECT_TRUE(ReportFileProgress(run, "a.txt", FileAction::Extracting));
  EXPECT_EQ(frontEnd.lines.back().text, "EXTRACTING a.txt");
}

}  // namespace
}  // namespace vnk
