#include <gtest/gtest.h>

#include "app/shell_state.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/run_state.h"

namespace vnk {

void PrintTo(ExitCode code, std::ostream* out);

namespace {

using testing::gFakeUi;

struct PrecedenceCase {
  ExitCode first;
  ExitCode second;
  ExitCode stands;
};

class ExitCodePrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(ExitCodePrecedenceTest, LaterCodeCombinesByPrecedence) {
  const PrecedenceCase& c = GetParam();
  ResetExitCode();
  SetExitCode(c.first);
  SetExitCode(c.second);
  EXPECT_EQ(CurrentExitCode(), c.stands);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ExitCodePrecedenceTest,
    ::testing::Values(PrecedenceCase{ExitCode::Warning, ExitCode::BadCrc, ExitCode::BadCrc},
                      PrecedenceCase{ExitCode::BadCrc, ExitCode::Warning, ExitCode::BadCrc},
                      PrecedenceCase{ExitCode::Warning, ExitCode::Fatal, ExitCode::Fatal},
                      PrecedenceCase{ExitCode::Fatal, ExitCode::Warning, ExitCode::Fatal},
                      PrecedenceCase{ExitCode::BadCrc, ExitCode::Fatal, ExitCode::BadCrc},
                      PrecedenceCase{ExitCode::CreateFailed, ExitCode::BadCrc, ExitCode::BadCrc},
                      PrecedenceCase{ExitCode::BadCrc, ExitCode::CreateFailed, ExitCode::CreateFailed},
                      PrecedenceCase{ExitCode::Warning, ExitCode::Cancelled, ExitCode::Warning},
                      PrecedenceCase{ExitCode::Cancelled, ExitCode::BadCrc, ExitCode::BadCrc},
                      PrecedenceCase{ExitCode::Cancelled, ExitCode::Fatal, ExitCode::Cancelled},
                      PrecedenceCase{ExitCode::Ok, ExitCode::Cancelled, ExitCode::Cancelled},
                      PrecedenceCase{ExitCode::OutOfMemory, ExitCode::Ok, ExitCode::Ok},
                      PrecedenceCase{ExitCode::WriteFailed, ExitCode::OpenFailed, ExitCode::OpenFailed}));

TEST(ExitCode, ResetForgetsEarlierPass) {
  SetExitCode(ExitCode::BadCrc);
  ResetExitCode();
  EXPECT_EQ(CurrentExitCode(), ExitCode::Ok);
}

// Terminating reporters end the process with their own code, not the stored one.
TEST(TerminateDeathTest, ReadErrorOverStoredCrcErrorExitsWithFatal) {
  EXPECT_EXIT(
      {
        gFakeUi.echoToStderr = true;
        SetExitCode(ExitCode::BadCrc);
        ReportReadError("data.bin");
      },
      ::testing::ExitedWithCode(2), "Read error in the file data.bin");
}

TEST(TerminateDeathTest, SeekErrorLogsNothingAndExitsWithFatal) {
  EXPECT_EXIT(
      {
        gFakeUi.echoToStderr = true;
        ReportSeekError("data.bin");
      },
      ::testing::ExitedWithCode(2), "^$");
}

TEST(TerminateDeathTest, MemoryErrorIsLoggedEvenAfterCancel) {
  EXPECT_EXIT(
      {
        gFakeUi.echoToStderr = true;
        gRunState.cancelState = kCancelRequested;
        ReportMemoryError();
      },
      ::testing::ExitedWithCode(8), "error: Not enough memory");
}

TEST(TerminateDeathTest, WriteErrorExitsWithWriteFailed) {
  EXPECT_EXIT(ReportWriteError("out.bin"), ::testing::ExitedWithCode(5), "");
}

class ReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gFakeUi.Reset();
    gShellState = ShellState();
    gRunState = RunState();
    ResetExitCode();
  }
  void TearDown() override {
    gShellState = ShellState();
    gRunState = RunState();
  }
};

TEST_F(ReporterTest, OpenAndCreateErrorsAreLoggedWithoutCode) {
  ReportOpenError("a.vnk");
  ReportCreateError("b.txt");
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Cannot open a.vnk");
  EXPECT_EQ(gFakeUi.lines[1].text, "Cannot create b.txt");
  EXPECT_TRUE(gFakeUi.lines[0].isError);
  EXPECT_EQ(gRunState.errorCount, 2);
  EXPECT_EQ(CurrentExitCode(), ExitCode::Ok);
}

TEST_F(ReporterTest, OpenAndCreateErrorsAreDroppedAfterCancel) {
  gRunState.cancelState = kCancelRequested;
  ReportOpenError("a.vnk");
  ReportCreateError("b.txt");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(gRunState.errorCount, 0);
}

TEST_F(ReporterTest, RetryQuestionShowsTheWriteErrorAndTakesTheAnswer) {
  gFakeUi.retryAnswers = {true, false};
  EXPECT_TRUE(AskRetryWrite("out.bin"));
  EXPECT_FALSE(AskRetryWrite("out.bin"));
  ASSERT_EQ(gFakeUi.questions.size(), 2u);
  EXPECT_EQ(gFakeUi.questions[0], "Error: Write error in the file out.bin. Probably the disk is full");
}

// The break clock starts at the first poll of the process, so these run in a
// freshly started child ("threadsafe" death tests re-execute the program).
TEST(UserBreakDeathTest, QuietRightAfterTheFirstPoll) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        gRunState.cancelState = kCancelRequested;
        CheckUserBreak();
        CheckUserBreak();
        platform::ExitProcessWith(gFakeUi.pumpedMessages == 0 ? 42 : 1);
      },
      ::testing::ExitedWithCode(42), "");
}

TEST(UserBreakDeathTest, PendingCancelTerminatesAfterTheQuietTime) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckUserBreak();
        uint32_t start = platform::TickCount();
        while (platform::TickCount() - start < 150) {
        }
        CheckUserBreak();  // no cancel yet: one message is handled
        if (gFakeUi.pumpedMessages != 1) platform::ExitProcessWith(1);
        gRunState.cancelState = kCancelRequested;
        CheckUserBreak();
        platform::ExitProcessWith(1);
      },
      ::testing::ExitedWithCode(255), "");
}

}  // namespace

// Readable codes in failure messages.
void PrintTo(ExitCode code, std::ostream* out) { *out << static_cast<int>(code); }

}  // namespace vnk
