// The window-free rules of the start dialog and the prompts: progress,
// summary texts, the default text, Cancel, sizes, the volume filter, and the
// geometry of scaled dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/dialog_scale.h"
#include "app/prompt_texts.h"
#include "app/shell_state.h"
#include "app/start_dialog_rules.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"

namespace vnk {
namespace {

TEST(StartRules, PercentOf) {
  struct Case {
    uint32_t done, total, percent;
  } cases[] = {
      {0, 0, 0},
      {50, 40, 100},
      {2000000, 4000000, 49},  // scaled down first: 7,812 of 15,625
      {1, 3, 33},
      {1000000, 1000000, 100},
      {4000000000u, 4294967295u, 93},  // no overflow near 2^32
      {200, 0, 0},
      {1000001, 200, 0},  // the total scales down to 0
  };
  for (const Case& c : cases) EXPECT_EQ(PercentOf(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(StartRules, SummaryTexts) {
  EXPECT_EQ(SummaryTextId(ExitCode::CreateFailed), 131u);
  EXPECT_EQ(SummaryTextId(ExitCode::BadCrc), 132u);
  for (ExitCode code : {ExitCode::Ok, ExitCode::Warning, ExitCode::Fatal, ExitCode::WriteFailed, ExitCode::Cancelled}) {
    EXPECT_EQ(SummaryTextId(code), 127u);
  }
}

TEST(StartRules, ExitCodeAfterExtraction) {
  struct Case {
    ExitCode before;
    ExitCode extraction;
    ExitCode expected;
  };
  const Case cases[] = {
      // A clean script before the run must not wipe out the run's error.
      {ExitCode::Ok, ExitCode::BadCrc, ExitCode::BadCrc},
      {ExitCode::Ok, ExitCode::CreateFailed, ExitCode::CreateFailed},
      {ExitCode::Ok, ExitCode::Ok, ExitCode::Ok},
      // A refused Delete mask still ends a clean run with a warning, and
      // gives way to the run's own error.
      {ExitCode::Warning, ExitCode::Ok, ExitCode::Warning},
      {ExitCode::Warning, ExitCode::BadCrc, ExitCode::BadCrc},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExitCodeAfterExtraction(c.before, c.extraction), c.expected)
        << static_cast<int>(c.before) << " then " << static_cast<int>(c.extraction);
  }
}

TEST(StartRules, DefaultStartText) {
  char buffer[8192];
  testing::FakeUi frontEnd;
  FileAccess files;
  const vnk::Run run(frontEnd, files);
  BuildDefaultStartText(run, buffer, sizeof buffer);
  const std::string text = buffer;
  EXPECT_EQ(text.find(" <ul><li>Press <b>Install</b> button"), 0u);
  EXPECT_NE(text.find("manually.</lI><br><br> <lI>If the destination"), std::string::npos);
  const std::string end = "before extraction.</lI></ul>";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST(StartRules, Cancel) {
  struct Case {
    bool extracting;
    int errors;
    bool ends;
    int32_t cancelState;
  } cases[] = {
      {false, 0, true, kClosing},
      {false, 2, true, kClosing},          // after a run with errors: Cancel closes
      {true, 0, true, kClosing},           // during a clean run: the dialog goes at once
      {true, 1, false, kCancelRequested},  // during a run with errors: the log stays
  };
  for (const Case& c : cases) {
    testing::FakeUi frontEnd;
    FileAccess files;
    vnk::Run run(frontEnd, files);
    ShellState shell(run);
    shell.extracting = c.extracting;
    run.errorCount = c.errors;
    EXPECT_EQ(PressCancel(shell), c.ends);
    EXPECT_EQ(run.cancelState, c.cancelState);
  }
}

TEST(PromptTexts, Sizes) {
  struct Case {
    uint64_t value;
    char separator;
    const char* text;
  } cases[] = {
      {0, ',', "0"},
      {999, ',', "999"},
      {1000, ',', "1,000"},
      {1234567, ',', "1,234,567"},
      {1234567, '.', "1.234.567"},
      {1234567, 0, "1234567"},
      {4294967296ull, ',', "4,294,967,296"},  // beyond 32 bits
      {18446744073709551615ull, ' ', "18 446 744 073 709 551 615"},
  };
  for (const Case& c : cases) {
    char text[32];
    FormatSize(c.value, c.separator, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  char small[5];
  FormatSize(1234567, ',', small, sizeof small);
  EXPECT_STREQ(small, "1,23");
}

std::string FilterText(const char* pattern) {
  char filter[kVolumeFilterSize];
  BuildVolumeFilter(pattern, "All files", filter);
  std::string text;
  for (const char* p = filter; *p; p += std::strlen(p) + 1) text += std::string(p) + "|";
  return text;
}

TEST(PromptTexts, VolumeFilter) {
  EXPECT_EQ(FilterText("setup.part2.vnk"), "setup.part2.vnk|setup.part2.vnk|All files|*|");
  EXPECT_EQ(FilterText(""), "All files|*|");
  std::string longName(1023, 'n');
  EXPECT_EQ(FilterText(longName.c_str()), longName + "|" + longName + "|All files|*|");
}

TEST(DialogScale, Entries) {
  struct Case {
    const char* entry;
    int width, height;
    bool applies;
  } cases[] = {
      {"120*110", 120, 110, true}, {"100*100", 100, 100, false}, {"", 100, 100, false},
      {"90", 100, 100, false},     {"80*", 80, 0, true},         {"99999*5", 1000, 5, true},
  };
  for (const Case& c : cases) {
    DialogScale scale = ParseDialogScale(c.entry);
    EXPECT_EQ(scale.widthPercent, c.width) << c.entry;
    EXPECT_EQ(scale.heightPercent, c.height) << c.entry;
    EXPECT_EQ(scale.Applies(), c.applies) << c.entry;
  }
}

TEST(DialogScale, Geometry) {
  // A dialog at (100, 50), 3-pixel frames and a 20-pixel caption; client
  // area 400 x 300.
  const Box window{100, 50, 100 + 406 - 1, 50 + 326 - 1};
  const DialogScale scale{120, 110};
  Placement dialog = ScaleDialog(scale, window, 400, 300);
  EXPECT_EQ(dialog.width, 480 + 6);
  EXPECT_EQ(dialog.height, 330 + 26);

  // A control whose client position is (10, 20), 50 x 14 pixels.
  const Box control{100 + 3 + 10, 50 + 23 + 20, 100 + 3 + 10 + 50 - 1, 50 + 23 + 20 + 14 - 1};
  Placement placed = ScaleControl(scale, window, 400, 300, 3, control);
  EXPECT_EQ(placed.x, 12);
  EXPECT_EQ(placed.y, 22);
  EXPECT_EQ(placed.width, 60);
  EXPECT_EQ(placed.height, 15);  // 14 * 110 / 100, truncated
}

}  // namespace
}  // namespace vnk
