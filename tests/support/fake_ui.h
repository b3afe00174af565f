// The scripted front end for tests: every log line is recorded, and the
// questions the engine asks are answered from a queue the test fills.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vnk/front_end.h"

namespace vnk {
class Run;
}

namespace vnk::testing {

// The platform's last-error value after every logged line.
constexpr uint32_t kFrontEndLastError = 1400;

struct LoggedLine {
  bool isError;
  std::string text;
};

// A scripted answer to the replace question; Rename takes `newName` in the
// rename question that follows.
struct ReplaceAnswer {
  int choice;
  std::string newName;
};

struct FakeUi : public FrontEnd {
  // The run whose cancel state cancelAtPump sets.
  Run* run = nullptr;
  std::vector<LoggedLine> lines;
  std::deque<bool> retryAnswers;  // AskRetryQuestion; an empty queue answers Cancel
  std::vector<std::string> questions;
  // Password prompts: each answer is a password, or nullopt for Cancel; an
  // empty queue answers Cancel.
  std::deque<std::optional<std::string>> passwordAnswers;
  // Next-volume prompts: each answer is a name to try, or nullopt for Cancel;
  // an empty queue answers Cancel.
  std::deque<std::optional<std::string>> nextVolumeAnswers;
  // Replace questions; an empty queue answers Cancel.
  std::deque<ReplaceAnswer> replaceAnswers;
  // Rename questions: a new name, or nullopt for Cancel; empty: Cancel.
  std::deque<std::optional<std::string>> renameAnswers;
  int pumpedMessages = 0;
  int finalWaits = 0;
  // Called at every progress update (a test can cancel in the middle of a file).
  std::function<void()> onProgress;
  // The run is cancelled when this many messages have been pumped (0: never).
  int cancelAtPump = 0;
  // Lines are also written to stderr (to read what a test's run logged).
  bool echoToStderr = false;
  // Called by FinalWait, after a run ended by a terminating error.
  std::function<void()> onFinalWait;

  void Reset() { *this = FakeUi(); }

  void AppendLogLine(bool isError, const char* text) override;
  void ShowFileLine(const char* text) override;
  void UpdateProgress(uint64_t total, uint64_t done) override;
  void PumpOneMessage() override;
  void FinalWait() override;
  bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) override;
  bool AskNextVolume(char* name) override;
  int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) override;
  bool ShowRenamePrompt(char* name) override;
  bool AskRetryQuestion(const char* text, const char* caption) override;
};

extern FakeUi gFakeUi;

}  // namespace vnk::testing
