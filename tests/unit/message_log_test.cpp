#include <gtest/gtest.h>

#include <string>

#include "app/shell_state.h"
#include "platform/platform.h"
#include "support/fake_ui.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run_state.h"

namespace vnk {
namespace {

using testing::gFakeUi;

class MessageLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFakeUi.Reset();
    gShellState = ShellState();
    gRunState = RunState();
  }
  void TearDown() override {
    gShellState = ShellState();
    gRunState = RunState();
  }
};

TEST_F(MessageLogTest, ErrorLineWithoutFormatOnlyCounts) {
  LogErrorLine(nullptr);
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(gRunState.errorCount, 1);
}

TEST_F(MessageLogTest, EmptyTextsLogNothing) {
  LogErrorLine("");
  LogError("");
  LogError(LoadMessageText(kTextSeekError), "x");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(gRunState.errorCount, 0);
}

TEST_F(MessageLogTest, ErrorsAfterCancelAreNeitherShownNorCounted) {
  gRunState.cancelState = kCancelRequested;
  LogError(LoadMessageText(kTextCrcFailed), "a.txt");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(gRunState.errorCount, 0);
  LogErrorLine("%s", "still logged");
  ASSERT_EQ(gFakeUi.lines.size(), 1u);
  EXPECT_EQ(gRunState.errorCount, 1);
}

TEST_F(MessageLogTest, LongLinesAreCutAt1023Characters) {
  std::string name(5000, 'n');
  LogError("%s", name.c_str());
  LogInfo("%s", name.c_str());
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text.size(), 1023u);
  EXPECT_EQ(gFakeUi.lines[1].text.size(), 1023u);
}

TEST_F(MessageLogTest, NamesWithPercentSignsAreShownUnchanged) {
  EXPECT_TRUE(ReportFileProgress("50%s off %d.txt", FileAction::Extracting));
  LogInfo(LoadMessageText(kTextExtractingFrom), "vol%1.vnk");
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Extracting 50%s off %d.txt");
  EXPECT_EQ(gFakeUi.lines[1].text, "Extracting from vol%1.vnk");
}

TEST_F(MessageLogTest, FileProgressPumpsAndStopsAfterCancel) {
  EXPECT_TRUE(ReportFileProgress("a.txt", FileAction::Skipping));
  EXPECT_EQ(gFakeUi.lines.back().text, "Skipping a.txt");
  EXPECT_EQ(gFakeUi.pumpedMessages, 1);
  gRunState.cancelState = kClosing;
  EXPECT_FALSE(ReportFileProgress("b.txt", FileAction::Extracting));
}

// The front end changes the last-error value as it shows the line (the fake
// one does so on purpose); LogError gives the caller's value back.
TEST_F(MessageLogTest, LogErrorKeepsTheLastErrorValue) {
  platform::SetLastErrorValue(5);
  LogError("%s", "x");
  ASSERT_FALSE(gFakeUi.lines.empty());
  EXPECT_EQ(gFakeUi.lines.back().text, "x");
  EXPECT_EQ(platform::LastErrorValue(), 5u);
}

TEST(MessageText, BuiltInTextsAndRotatingBuffers) {
  EXPECT_STREQ(LoadMessageText(104), "The file \"%s\" header is corrupt");
  EXPECT_STREQ(LoadMessageText(122), "");
  const char* first = LoadMessageText(kTextClose);
  for (int i = 0; i < 7; i++) LoadMessageText(kTextError);
  EXPECT_STREQ(first, "Close");  // seven later calls used the other buffers
  EXPECT_EQ(LoadMessageText(kTextBytes), first);  // the eighth reuses it
  EXPECT_STREQ(first, "bytes");
}

}  // namespace
}  // namespace vnk
