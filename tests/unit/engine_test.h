// The base of tests that run engine code against the scripted front end:
// every test gets a run of its own (run()), bound to the scripted front end
// and the system's files, with an empty log and a clean exit code, and the
// shell's state beside it (shell()). It can read back the error lines that
// were logged.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "support/fake_ui.h"
#include "support/file_access.h"
#include "support/run.h"

namespace vnk::testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { UseFileAccess(files_); }
  void TearDown() override {
    shell_.reset();
    run_.reset();
    gFakeUi.Reset();
  }

  // A new run (and shell state) whose files go through `files`, which a test
  // may have made to fail on purpose.
  void UseFileAccess(FileAccess& files) {
    shell_.reset();
    run_.reset();
    gFakeUi.Reset();
    filesInUse_ = &files;
    run_ = std::make_unique<vnk::Run>(gFakeUi, files);
    gFakeUi.run = run_.get();
    shell_ = std::make_unique<ShellState>(*run_);
  }

  // A fresh run and shell state, as if the test started again.
  void ResetRun() { UseFileAccess(*filesInUse_); }
  // A fresh shell state beside the same run.
  void ResetShell() {
    shell_.reset();
    shell_ = std::make_unique<ShellState>(*run_);
  }

  vnk::Run& run() { return *run_; }
  ShellState& shell() { return *shell_; }

  static std::vector<std::string> ErrorLines() {
    std::vector<std::string> lines;
    for (const LoggedLine& line : gFakeUi.lines) {
      if (line.isError) lines.push_back(line.text);
    }
    return lines;
  }

  FileAccess files_;

 private:
  FileAccess* filesInUse_ = &files_;
  std::unique_ptr<vnk::Run> run_;
  std::unique_ptr<ShellState> shell_;
};

}  // namespace vnk::testing
