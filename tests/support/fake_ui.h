// The scripted front end for tests: every log line is recorded, and the
// questions the engine asks are answered from a queue the test fills.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vnk::testing {

struct LoggedLine {
  bool isError;
  std::string text;
};

struct FakeUi {
  std::vector<LoggedLine> lines;
  std::deque<bool> retryAnswers;  // AskRetryQuestion; an empty queue answers Cancel
  std::vector<std::string> questions;
  // Password prompts: each answer is a password, or nullopt for Cancel; an
  // empty queue answers Cancel.
  std::deque<std::optional<std::string>> passwordAnswers;
  // Next-volume prompts: each answer is a name to try, or nullopt for Cancel;
  // an empty queue answers Cancel.
  std::deque<std::optional<std::string>> nextVolumeAnswers;
  int pumpedMessages = 0;
  int finalWaits = 0;
  // Death tests read what a dying child logged from its stderr.
  bool echoToStderr = false;

  void Reset() { *this = FakeUi(); }
};

extern FakeUi gFakeUi;

}  // namespace vnk::testing
