// The base of tests that run engine code against the scripted front end:
// every test starts with a clean run state, a clean exit code and an empty
// log, and can read back the error lines that were logged.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"

namespace vnk::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }

  static void ResetRunState() {
    gFakeUi.Reset();
    gShellState = ShellState();
    gRunState = RunState();
    gSfxSettings = SfxSettings();
    ResetExitCode();
  }

  static std::vector<std::string> ErrorLines() {
    std::vector<std::string> lines;
    for (const LoggedLine& line : gFakeUi.lines) {
      if (line.isError) lines.push_back(line.text);
    }
    return lines;
  }
};

}  // namespace vnk::testing
