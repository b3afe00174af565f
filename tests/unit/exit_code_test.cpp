/*
 * Tests how exit codes combine and how the error reporter acts on a run: which code stands when
 * two are set, how terminating errors end a run and silence later logging, what open, create and
 * memory errors log, and how polling for a user break behaves over time. Every reporter test gets
 * a fresh run from EngineTest, and its log is read back through the scripted front end's lines.
 * PrintTo, declared at the top and defined at the end, makes gtest print exit codes as numbers.
 */
#include <gtest/gtest.h>

#include "engine_test.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/message_log.h"
#include "support/run.h"

namespace vnk {

// Declared before the tests so gtest's failure messages pick it up when comparing ExitCode values.
void PrintTo(ExitCode code, std::ostream* out);

namespace {

using testing::gFakeUi;

// One call of CombineExitCode: the code already held, the code set later, and the one that must
// result.
struct PrecedenceCase {
  ExitCode first;
  ExitCode second;
  ExitCode stands;
};

class ExitCodePrecedenceTest : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(ExitCodePrecedenceTest, LaterCodeCombinesByPrecedence) {
  const PrecedenceCase& c = GetParam();
  EXPECT_EQ(CombineExitCode(c.first, c.second), c.stands);
}

// The order matters, not only the pair: Cancelled then Fatal keeps Cancelled, while Fatal then
// Warning keeps Fatal, and OutOfMemory followed by Ok yields Ok.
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

using ReporterTest = testing::EngineTest;

TEST_F(ReporterTest, ResetForgetsEarlierPass) {
  run().SetExitCode(ExitCode::BadCrc);
  run().ResetExitCode();
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
}

// A terminating error ends the run with its own code, not the stored one;
// the run then logs nothing more and says it has ended.
TEST_F(ReporterTest, TerminatingErrorsEndTheRunWithTheirOwnCode) {
  struct Case {
    const char* what;
    bool (*report)(vnk::Run&, const char*);
    ExitCode code;
    const char* line;  // empty: nothing logged
  } cases[] = {
      {"read", ReportReadError, ExitCode::Fatal, "Read error in the file data.bin"},
      {"seek", ReportSeekError, ExitCode::Fatal, ""},
      {"write", ReportWriteError, ExitCode::WriteFailed, "Write error in the file data.bin. Probably the disk is full"},
      {"close", ReportCloseError, ExitCode::Fatal, "File close error"},
  };
  for (const Case& c : cases) {
    // Each case ends the run, so every case needs a run of its own.
    ResetRun();
    // A stored BadCrc lets the check show that Result() is the error's own code, not the one held
    // before.
    run().SetExitCode(ExitCode::BadCrc);
    EXPECT_FALSE(c.report(run(), "data.bin")) << c.what;
    EXPECT_TRUE(run().Ended()) << c.what;
    EXPECT_EQ(run().Result(), c.code) << c.what;
    EXPECT_EQ(ErrorLines(), c.line[0] ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.what;
    // All three log calls come after the end; the line count must stay at the one line the report
    // logged, or zero for seek.
    LogError(run(), "%s", "after the end");
    LogErrorLine(run(), "%s", "after the end");
    LogInfo(run(), "%s", "after the end");
    EXPECT_EQ(gFakeUi.lines.size(), c.line[0] ? 1u : 0u) << c.what;
  }
}

// A memory error bypasses the cancel state that drops open and create errors.
TEST_F(ReporterTest, MemoryErrorIsLoggedEvenAfterCancel) {
  run().cancelState = kCancelRequested;
  EXPECT_FALSE(ReportMemoryError(run()));
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"Not enough memory"});
  EXPECT_EQ(run().Result(), ExitCode::OutOfMemory);
}

// The memory error neither changes the result nor adds a line once the write error has ended the
// run.
TEST_F(ReporterTest, OnlyTheFirstTerminatingErrorCounts) {
  ReportWriteError(run(), "out.bin");
  ReportMemoryError(run());
  EXPECT_EQ(run().Result(), ExitCode::WriteFailed);
  EXPECT_EQ(gFakeUi.lines.size(), 1u);
}

TEST_F(ReporterTest, OpenAndCreateErrorsAreLoggedWithoutCode) {
  ReportOpenError(run(), "a.vnk");
  ReportCreateError(run(), "b.txt");
  ASSERT_EQ(gFakeUi.lines.size(), 2u);
  EXPECT_EQ(gFakeUi.lines[0].text, "Cannot open a.vnk");
  EXPECT_EQ(gFakeUi.lines[1].text, "Cannot create b.txt");
  EXPECT_TRUE(gFakeUi.lines[0].isError);
  // Both are counted as errors, yet neither sets an exit code nor ends the run.
  EXPECT_EQ(run().errorCount, 2);
  EXPECT_EQ(run().ExitCodeSoFar(), ExitCode::Ok);
  EXPECT_FALSE(run().Ended());
}

TEST_F(ReporterTest, OpenAndCreateErrorsAreDroppedAfterCancel) {
  run().cancelState = kCancelRequested;
  ReportOpenError(run(), "a.vnk");
  ReportCreateError(run(), "b.txt");
  EXPECT_TRUE(gFakeUi.lines.empty());
  EXPECT_EQ(run().errorCount, 0);
}

TEST_F(ReporterTest, RetryQuestionShowsTheWriteErrorAndTakesTheAnswer) {
  // Each AskRetryWrite call takes the next scripted answer, in order.
  gFakeUi.retryAnswers = {true, false};
  EXPECT_TRUE(AskRetryWrite(run(), "out.bin"));
  EXPECT_FALSE(AskRetryWrite(run(), "out.bin"));
  ASSERT_EQ(gFakeUi.questions.size(), 2u);
  EXPECT_EQ(gFakeUi.questions[0], "Error: Write error in the file out.bin. Probably the disk is full");
}

// The break clock starts at the run's first poll: a cancel right after it
// waits; once the quiet time is over a poll handles one message, and a
// pending cancel ends the run.
TEST_F(ReporterTest, UserBreakIsQuietRightAfterTheFirstPoll) {
  // The cancel comes before any poll, so the first poll starts the clock and both polls fall
  // inside the quiet time: no message is handled and the run goes on.
  run().cancelState = kCancelRequested;
  EXPECT_TRUE(run().CheckUserBreak());
  EXPECT_TRUE(run().CheckUserBreak());
  EXPECT_EQ(gFakeUi.pumpedMessages, 0);
  EXPECT_FALSE(run().Ended());
}

TEST_F(ReporterTest, PendingCancelEndsTheRunAfterTheQuietTime) {
  EXPECT_TRUE(run().CheckUserBreak());
  // A busy wait of 150 ticks; it must outlast the quiet time so that the next poll handles a
  // message.
  const uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < 150) {
  }
  EXPECT_TRUE(run().CheckUserBreak());  // no cancel yet: one message is handled
  EXPECT_EQ(gFakeUi.pumpedMessages, 1);
  run().cancelState = kCancelRequested;
  // With the quiet time over, the pending cancel makes the poll return false and end the run as
  // Cancelled.
  EXPECT_FALSE(run().CheckUserBreak());
  EXPECT_TRUE(run().Ended());
  EXPECT_EQ(run().Result(), ExitCode::Cancelled);
  EXPECT_FALSE(run().CheckUserBreak());  // and stays ended
}

}  // namespace

// Readable codes in failure messages.
void PrintTo(ExitCode code, std::ostream* out) { *out << static_cast<int>(code); }

}  // namespace vnk
